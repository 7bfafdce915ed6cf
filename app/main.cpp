#include "app/KorvelApp.h"

CKorvelApp theApp;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
