/*
 * Ties the About box to its dialog resource; DoModal shows it.
 */
#include "app/AboutDlg.h"

#include "res/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
