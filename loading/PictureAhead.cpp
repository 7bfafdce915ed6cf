#include "loading/PictureAhead.h"

#include "loading/OpenPolicy.h"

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

// Shared with the decoding thread. `result` is written there before `finished` is set, and read
// here only after the thread has been joined.
struct CPictureAhead::Decode {
    explicit Decode(const std::string& path) : decode(path, 0) {}

    PictureDecode decode;
    LoadResult result;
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
    if (m_decode) {
        m_decode->decode.Cancel();
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_decode.reset();
    m_path.clear();
}

void CPictureAhead::Start(const std::string& path) {
    GiveUp();
    m_path = path;
    m_decode = std::make_shared<Decode>(path);
    m_decode->stamp = StampOf(path);
    try {
        m_thread = std::thread([decode = m_decode] {
            CMessageBoxCapture silent;
            decode->decode.Wait();
            decode->result = decode->decode.Finish();
            // The display form is made here too, so a step to this picture shows it at once.
            PrepareDisplay(decode->result);
            decode->finished.store(true);
        });
    } catch (const std::system_error&) {
        m_decode.reset();
        m_path.clear();
    }
}

std::optional<LoadResult> CPictureAhead::TakeResult(const std::string& path) {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::optional<LoadResult> result;
    if (m_decode->result.picture && StampOf(path) == m_decode->stamp) {
        result = std::move(m_decode->result);
    }
    m_decode.reset();
    m_path.clear();
    return result;
}

FIBITMAP* CPictureAhead::Take(const std::string& path) {
    if (!m_decode || path != m_path) {
        return nullptr;
    }
    std::optional<LoadResult> result = TakeResult(path);
    return result ? result->picture.release() : nullptr;
}

std::optional<LoadResult> CPictureAhead::TakeFinished(const std::string& path) {
    if (!m_decode || path != m_path) {
        return std::nullopt;
    }
    if (!Finished()) {
        GiveUp();
        return std::nullopt;
    }
    return TakeResult(path);
}
