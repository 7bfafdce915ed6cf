/*
 * Opens a picture by sending a request to a separate decoder process and turning the way it ended,
 * and the answer it left, into a LoadResult. A PictureDecode is used in a fixed order: the
 * constructor finds a decoder and sends the request, Wait records how the process ended, and
 * Finish reads the answer and plays a GIF up to the frame wanted. Budget, deadlines and decoder
 * path are settings of the whole process, copied when a decode is constructed. A spare process and
 * an early decode wait in slots of their own, each behind its own mutex.
 */
#include "loading/LoadPicture.h"

#include "loading/DecodeRequest.h"
#include "loading/DecodedPicture.h"
#include "loading/DecoderProcess.h"
#include "loading/FreeImageMessages.h"
#include "loading/GifFrames.h"
#include "loading/ProgramPlace.h"
#include "platform/thread/MessageBox.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Room for the decoder's libraries and working memory beside a picture at the budget's limit
// and the one working copy of it that some of FreeImage's readers make.
constexpr std::uint64_t kDecoderHeadroomBytes = std::uint64_t{1} << 30;
constexpr unsigned kWorkingCopies = 2;

// Guards the three settings below. The getters return copies, so nobody works on them under the
// lock.
std::mutex settingsMutex;
PictureBudget currentBudget = MachinePictureBudget();
DecodeDeadlines currentDeadlines;
std::string decoderOverride;

// The decoder for the next open, started while the last one decoded. Every file still gets a
// process of its own that has seen no other file.
std::mutex spareMutex;
std::unique_ptr<DecoderProcess> spareDecoder;

// Emptying the slot under the lock gives the spare to one caller only.
std::unique_ptr<DecoderProcess> TakeSpareDecoder() {
    std::lock_guard lock(spareMutex);
    return std::move(spareDecoder);
}

void StartSpareDecoder(const std::string& program) {
    // Started before the lock is taken, so that an open looking for a spare does not wait for it.
    auto started = std::make_unique<DecoderProcess>(program);
    if (started->StartError() != 0) {
        return;
    }
    std::lock_guard lock(spareMutex);
    // When two threads get here with a decoder each, the first fills the slot. The other's is
    // destroyed on return, after the lock has been released.
    if (!spareDecoder) {
        spareDecoder = std::move(started);
    }
}

// A spare that died before it was used, or that runs another program than the one now set, is
// replaced by a fresh start.
std::unique_ptr<DecoderProcess> DecoderWithRequest(const std::string& program,
                                                   const std::string& request) {
    std::unique_ptr<DecoderProcess> spare = TakeSpareDecoder();
    // Send stands last because it spends the process on this request; the checks before it leave
    // the spare untouched.
    if (spare && spare->Program() == program && spare->Ours() && spare->Send(request)) {
        return spare;
    }
    auto fresh = std::make_unique<DecoderProcess>(program);
    // A failed start is not reported here: Wait looks at StartError and records kNotStarted.
    fresh->Send(request);
    return fresh;
}

// A decode started before it was asked for, and the request it was started with.
std::mutex earlyMutex;
std::unique_ptr<DecoderProcess> earlyDecoder;
std::string earlyRequest;

std::unique_ptr<DecoderProcess> TakeEarlyDecoder(const std::string& program,
                                                 const std::string& request) {
    std::lock_guard lock(earlyMutex);
    // The slot is emptied whether or not the request matches, so an early decode is offered to one
    // open only. One that does not match is dropped here.
    std::unique_ptr<DecoderProcess> early = std::move(earlyDecoder);
    const bool same = early && early->Program() == program && earlyRequest == request &&
                      early->Ours() && early->StartError() == 0;
    earlyRequest.clear();
    return same ? std::move(early) : nullptr;
}

std::uint64_t AddressSpaceFor(const PictureBudget& budget) {
    // Capping the budget first keeps the result within 64 bits. A budget of 100 MiB gives 2 * 100
    // + 1024 = 1224 MiB, and the largest possible one ends at UINT64_MAX - 1.
    const std::uint64_t ceiling = (UINT64_MAX - kDecoderHeadroomBytes) / kWorkingCopies;
    return std::min(budget.maxPixelBytes, ceiling) * kWorkingCopies + kDecoderHeadroomBytes;
}

// Rounds up, so that a size one byte over 100 MiB reads as 101 MiB and not as 100.
std::string MiB(std::uint64_t bytes) {
    return std::to_string((bytes + kBytesPerMiB - 1) / kBytesPerMiB) + " MiB";
}

std::string Megapixels(std::uint64_t pixels) {
    return std::to_string((pixels + kPixelsPerMegapixel - 1) / kPixelsPerMegapixel) + " megapixels";
}

std::string TooLargeText(const DecodedAnswer& answer, const PictureBudget& budget) {
    // Widened before the multiplication: 70000 x 70000 is 4,900,000,000, more than 32 bits hold.
    const std::uint64_t pixels = std::uint64_t{answer.width} * answer.height;
    return "The picture is too large to open: " + std::to_string(answer.width) + " x " +
           std::to_string(answer.height) + " pixels at " + std::to_string(answer.bpp) +
           " bits per pixel are " + Megapixels(pixels) + " and " +
           MiB(DecodedPixelBytes(answer.width, answer.height, answer.bpp)) +
           " of pixel data; the limit is " + Megapixels(budget.maxPixels) + " and " +
           MiB(budget.maxPixelBytes) + ".";
}

std::string NotAFileText(FileKind kind) {
    const char* what = "a device";
    switch (kind) {
        case FileKind::kPipe:
            what = "a named pipe (FIFO)";
            break;
        case FileKind::kSocket:
            what = "a socket";
            break;
        case FileKind::kCharacterDevice:
            what = "a character device";
            break;
        case FileKind::kBlockDevice:
            what = "a block device";
            break;
        case FileKind::kFile:
            break;
    }
    return std::string("This is ") + what + ", not a file: pictures are opened only from files.";
}

// The claimed size, when there is one, says which budget the picture passes.
std::string OverMemoryLimitText(const DecodedAnswer& answer, const PictureBudget& budget) {
    if (answer.width != 0 && !budget.Admits(answer.width, answer.height, answer.bpp)) {
        return TooLargeText(answer, budget);
    }
    const std::string limit = MiB(DecoderMemoryLimit(budget));
    // A width of 0 means that the answer carries no size, so the text can name only the limit.
    if (answer.width == 0) {
        return "The picture is too large to open: decoding it takes more than the limit of " +
               limit + ".";
    }
    return "The picture needs more memory to decode than the limit of " + limit + ".";
}

std::string Seconds(std::chrono::milliseconds duration) {
    char text[32];
    // to_chars writes the shortest form that reads back as the same number: 1500 ms become "1.5 s"
    // and 30000 ms "30 s".
    const auto end = std::to_chars(text, text + sizeof text, duration.count() / 1000.0).ptr;
    return std::string(text, end) + " s";
}

std::string SignalText(int signal) {
    // Both calls return null for a number they do not know, which is then shown as a plain number.
    // SIGSEGV reads "SIGSEGV, Segmentation fault".
    const char* abbreviation = sigabbrev_np(signal);
    const char* description = sigdescr_np(signal);
    std::string text =
        abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
    if (description) {
        text += std::string(", ") + description;
    }
    return text;
}

std::string FailureText(const DecoderExit& exit, const DecodeRequest& request,
                        const DecodeDeadlines& deadlines, const std::string& decoder) {
    switch (exit.kind) {
        case DecoderExit::Kind::kNotStarted:
            return "The picture decoder could not be started (" + decoder + ": " +
                   std::strerror(exit.code) + ").";
        case DecoderExit::Kind::kCancelled:
            return "The picture was not opened: its decoder was stopped on request.";
        case DecoderExit::Kind::kTimedOut:
            return "The picture took longer than " + Seconds(deadlines.wallClock) +
                   " to decode; its decoder was stopped.";
        case DecoderExit::Kind::kSignalled:
            // The limit grows with the picture inside the decoder; the time the decoder took
            // when the signal came is that limit, to the nearest second.
            if (exit.code == SIGXCPU) {
                // A signal that came after 9.98 s is reported as a limit of 10 s.
                const auto limit = std::chrono::round<std::chrono::seconds>(exit.processorTime);
                return "The picture needed more than " + std::to_string(limit.count()) +
                       " s of processor time to decode; its decoder was stopped.";
            }
            return "The picture decoder crashed on this file (" + SignalText(exit.code) + ").";
        case DecoderExit::Kind::kExited:
            break;
    }
    if (exit.code == kDecoderOutOfMemory) {
        return "The picture needs more memory to decode than the limit of " +
               MiB(request.addressSpaceBytes) + ".";
    }
    // FinishDecode comes here with this exit status only when the answer was malformed or
    // incomplete; it words the other answers itself.
    if (exit.code == kDecoderAnswered) {
        return "The picture decoder gave an answer that does not hold together.";
    }
    return "The picture decoder failed (exit status " + std::to_string(exit.code) + ").";
}

}  // namespace

void SetPictureBudget(const PictureBudget& budget) {
    std::lock_guard lock(settingsMutex);
    currentBudget = budget;
}

PictureBudget GetPictureBudget() {
    std::lock_guard lock(settingsMutex);
    return currentBudget;
}

void SetDecodeDeadlines(const DecodeDeadlines& deadlines) {
    std::lock_guard lock(settingsMutex);
    currentDeadlines = deadlines;
}

DecodeDeadlines GetDecodeDeadlines() {
    std::lock_guard lock(settingsMutex);
    return currentDeadlines;
}

void SetDecoderPath(const std::string& path) {
    std::lock_guard lock(settingsMutex);
    decoderOverride = path;
}

std::string GetDecoderPath() {
    {
        // The inner block ends the lock before the default is looked up, so that the other
        // settings calls need not wait for that.
        std::lock_guard lock(settingsMutex);
        if (!decoderOverride.empty()) {
            return decoderOverride;
        }
    }
    return RunningProgramDecoder();
}

namespace {

// The early decode and the later open both build their requests here, because TakeEarlyDecoder
// compares the whole messages. A field filled in by only one of them could keep the open from
// taking over its early decode.
DecodeRequest RequestFor(const std::string& path, int flags, unsigned page,
                         const PictureBudget& budget, const DecodeDeadlines& deadlines) {
    DecodeRequest request;
    request.path = path;
    request.flags = flags;
    request.page = page;
    request.budget = budget;
    request.addressSpaceBytes = AddressSpaceFor(budget);
    request.processorSeconds = static_cast<std::uint64_t>(deadlines.processorTime.count());
    return request;
}

}  // namespace

void StartEarlyDecode(const std::string& path, int flags) {
    const std::string program = GetDecoderPath();
    const std::string request =
        RequestFor(path, flags, kOpeningPage, GetPictureBudget(), GetDecodeDeadlines()).ToMessage();
    auto decoder = std::make_unique<DecoderProcess>(program);
    // Failing here is silent. The open that follows finds the slot empty, starts a decoder itself
    // and reports what goes wrong.
    if (decoder->StartError() != 0 || !decoder->Send(request)) {
        return;
    }
    std::lock_guard lock(earlyMutex);
    // An early decode still waiting here is replaced.
    earlyDecoder = std::move(decoder);
    earlyRequest = request;
}

void LoadResult::Report() const {
    // These go through ShowFreeImageMessage, so a capture on this thread still collects them; the
    // other two kinds go straight to AfxMessageBox.
    for (const auto& [format, text] : freeImageMessages) {
        ShowFreeImageMessage(format, text.c_str());
    }
    for (const std::string& text : displayMessages) {
        AfxMessageBox(text, MB_OK);
    }
    if (!failure.empty()) {
        AfxMessageBox(failure, MB_OK);
    }
}

// A descriptor from the caller is borrowed. Without one, the decode makes an eventfd of its own,
// which the destructor closes and which EFD_CLOEXEC keeps out of the programs started. The
// deadlines are read once, so the request, Wait and the failure texts all go by the same values.
PictureDecode::PictureDecode(const std::string& path, int flags, unsigned page, DecodeAs as,
                             int cancel, std::uint64_t offset)
    : m_as(as),
      m_deadlines(GetDecodeDeadlines()),
      m_program(GetDecoderPath()),
      m_cancel(cancel >= 0 ? cancel : eventfd(0, EFD_CLOEXEC)),
      m_ownsCancel(cancel < 0),
      m_started(std::chrono::steady_clock::now()) {
    m_request = RequestFor(path, flags, page, GetPictureBudget(), m_deadlines);
    // Has to be set before ToMessage, whose text is what gets compared and sent.
    m_request.offset = offset;
    // Every open, in the foreground or in the background, takes over the decode that the
    // program's start began for the same request, so its picture goes the open's way.
    const std::string message = m_request.ToMessage();
    m_decoder = TakeEarlyDecoder(m_program, message);
    // The picture the program was started with is most often the only one it shows: its
    // decode starts no spare, and the next open, if one comes, starts its own decoder.
    const bool early = m_decoder != nullptr;
    if (!early) {
        m_decoder = DecoderWithRequest(m_program, message);
    }
    // A program that could not be started for this open is not tried again as a spare.
    if (!early && m_decoder->StartError() == 0) {
        StartSpareDecoder(m_program);
    }
}

PictureDecode::~PictureDecode() {
    // The decoder goes before the descriptor that its waits watch is closed.
    m_decoder.reset();
    if (m_cancel >= 0 && m_ownsCancel) {
        close(m_cancel);
    }
}

void PictureDecode::Wait(std::chrono::milliseconds noticeAfter,
                         const std::function<void()>& notice) {
    if (m_decoder->StartError() != 0) {
        m_exit = {DecoderExit::Kind::kNotStarted, m_decoder->StartError()};
        return;
    }
    std::chrono::milliseconds deadline = m_deadlines.wallClock;
    // The time before the notice counts towards the deadline: of 60 s with a notice after 2 s, 58
    // s are left for the second wait. A notice due at or after the deadline is left out, which
    // keeps the rest above zero. The callback runs on the waiting thread.
    if (notice && noticeAfter < deadline) {
        if (!m_decoder->AwaitEnd(noticeAfter, m_cancel)) {
            notice();
        }
        deadline -= noticeAfter;
    }
    m_exit = m_decoder->Wait(deadline, m_cancel);
}

void PictureDecode::Cancel() {
    // An eventfd takes its writes as eight-byte numbers. Nothing here reads the counter back, so
    // the descriptor stays readable and a wait that begins later sees the request too.
    const std::uint64_t one = 1;
    // The eventfd's counter takes the write unless it is near its maximum, which it never is.
    while (m_cancel >= 0 && write(m_cancel, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

LoadResult PictureDecode::Finish() {
    LoadResult result = FinishDecode();
    // A decode that failed or was cancelled has no picture, so GifBlockOf finds nothing and the
    // result goes back with its reasons.
    if (m_as == DecodeAs::kGifBlock || !GifBlockOf(result.picture.get())) {
        return result;
    }
    // Only the first block starts the first frame; a later page is played from it. A GIF opens
    // at its first frame.
    const unsigned frame = m_request.page == kOpeningPage ? 0 : m_request.page;
    std::optional<LoadResult> firstBlock;
    if (frame == 0) {
        firstBlock = std::move(result);
    }
    // The remaining blocks are decoded inside this call, each by a PictureDecode with a deadline
    // of its own. They share m_cancel, so Cancel reaches them as well.
    return GifFrameAt(m_request.path, m_request.flags, m_cancel, std::move(firstBlock), frame);
}

LoadResult PictureDecode::FinishDecode() {
    LoadResult result;
    // Runs from the construction to this call, so it includes the time a caller lets pass between
    // Wait and Finish.
    result.usage.wallTime = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_started);
    result.usage.processorTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_exit.processorTime);
    result.usage.peakMemoryBytes = m_exit.peakMemoryBytes;
    // Carries no failure text, so Report shows nothing for a decode stopped on request.
    if (m_exit.kind == DecoderExit::Kind::kCancelled) {
        result.cancelled = true;
        return result;
    }
    if (m_exit.kind == DecoderExit::Kind::kNotStarted) {
        result.failure = FailureText(m_exit, m_request, m_deadlines, m_program);
        return result;
    }
    // Read even when the decoder crashed or ran out of time, so that the messages it left appear
    // beside the failure.
    DecodedAnswer answer = ReadDecodedPicture(m_decoder->AnswerFile(), m_request.budget);
    // From here on there is no decoder, so Finish can be called only once, and Wait has to come
    // before it.
    m_decoder.reset();
    // What the libraries said to their own handlers explains a failure; beside a picture it
    // is noise.
    const bool loaded = answer.status == AnswerStatus::kPicture;
    for (DecoderMessage& message : answer.messages) {
        if (!message.diagnostic || !loaded) {
            result.freeImageMessages.emplace_back(message.format, std::move(message.text));
        }
    }
    // A picture counts only when its decoder exited by itself with the status for an answer. After
    // a crash or a timeout the picture is dropped and the exit gives the failure.
    if (m_exit.kind == DecoderExit::Kind::kExited && m_exit.code == kDecoderAnswered) {
        switch (answer.status) {
            case AnswerStatus::kPicture:
                result.picture = std::move(answer.picture);
                return result;
            // Leaves the failure empty: the messages gathered above are all that the user is told.
            case AnswerStatus::kNotLoaded:
                return result;
            case AnswerStatus::kTooLarge:
                result.failure = TooLargeText(answer, m_request.budget);
                return result;
            case AnswerStatus::kNoMemory:
                result.failure = "There is not enough memory to hold the picture.";
                return result;
            case AnswerStatus::kNotAFile:
                result.failure = NotAFileText(answer.fileKind);
                return result;
            case AnswerStatus::kOverMemoryLimit:
                result.failure = OverMemoryLimitText(answer, m_request.budget);
                return result;
            case AnswerStatus::kMalformed:
            case AnswerStatus::kIncomplete:
                break;
        }
    }
    result.failure = FailureText(m_exit, m_request, m_deadlines, m_program);
    return result;
}

// Blocks the calling thread until the decode has ended and its message boxes are closed. The
// caller owns the bitmap returned; it is null when none was loaded, and the reasons have been
// shown by then.
FIBITMAP* LoadPicture(const std::string& path, int flags, unsigned page) {
    PictureDecode decode(path, flags, page);
    decode.Wait();
    LoadResult result = decode.Finish();
    result.Report();
    return result.picture.release();
}
