#include "loading/PictureAhead.h"

#include "loading/LoadPicture.h"
#include "platform/thread/MessageBox.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace {

// What tells a file apart from the one decoded: a file written since is loaded again.
struct FileStamp {
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    std::error_code ignored;
    return {std::filesystem::last_write_time(path, ignored),
            std::filesystem::file_size(path, ignored)};
}

}  // namespace

struct CPictureAhead::Decode {
    FIBITMAP* picture = nullptr;
    std::atomic<bool> finished{false};
    FileStamp stamp;
};

bool CPictureAhead::Finished() const {
    return m_decode && m_decode->finished.load();
}

CPictureAhead::~CPictureAhead() {
    GiveUp();
}

void CPictureAhead::GiveUp() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_decode) {
        ReleaseLoadedPicture(m_decode->picture);
        m_decode.reset();
    }
    m_path.clear();
}

void CPictureAhead::Start(const std::string& path) {
    GiveUp();
    m_path = path;
    m_decode = std::make_shared<Decode>();
    m_decode->stamp = StampOf(path);
    try {
        m_thread = std::thread([decode = m_decode, path] {
            CMessageBoxCapture silent;
            decode->picture = LoadPicture(path, 0);
            decode->finished.store(true);
        });
    } catch (const std::system_error&) {
        m_decode.reset();
        m_path.clear();
    }
}

FIBITMAP* CPictureAhead::Take(const std::string& path) {
    if (!m_decode || path != m_path) {
        return nullptr;
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    FIBITMAP* picture = m_decode->picture;
    if (!(StampOf(path) == m_decode->stamp)) {
        ReleaseLoadedPicture(picture);
        picture = nullptr;
    }
    m_decode.reset();
    m_path.clear();
    return picture;
}
