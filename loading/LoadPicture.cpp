#include "loading/LoadPicture.h"

#include "loading/DecodeRequest.h"
#include "loading/DecodedPicture.h"
#include "loading/DecoderProcess.h"
#include "loading/FreeImageMessages.h"
#include "loading/ProgramPlace.h"
#include "platform/thread/MessageBox.h"

#include <signal.h>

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

std::mutex settingsMutex;
PictureBudget currentBudget;
DecodeDeadlines currentDeadlines;
std::string decoderOverride;

// The decoder for the next open, started while the last one decoded. Every file still gets a
// process of its own that has seen no other file.
std::mutex spareMutex;
std::unique_ptr<DecoderProcess> spareDecoder;

std::unique_ptr<DecoderProcess> TakeSpareDecoder() {
    std::lock_guard lock(spareMutex);
    return std::move(spareDecoder);
}

void StartSpareDecoder(const std::string& program) {
    auto started = std::make_unique<DecoderProcess>(program);
    if (started->StartError() != 0) {
        return;
    }
    std::lock_guard lock(spareMutex);
    if (!spareDecoder) {
        spareDecoder = std::move(started);
    }
}

// A spare that died before it was used, or that runs another program than the one now set, is
// replaced by a fresh start.
std::unique_ptr<DecoderProcess> DecoderWithRequest(const std::string& program,
                                                   const std::string& request) {
    std::unique_ptr<DecoderProcess> spare = TakeSpareDecoder();
    if (spare && spare->Program() == program && spare->Ours() && spare->Send(request)) {
        return spare;
    }
    auto fresh = std::make_unique<DecoderProcess>(program);
    fresh->Send(request);
    return fresh;
}

std::uint64_t AddressSpaceFor(const PictureBudget& budget) {
    const std::uint64_t ceiling = (UINT64_MAX - kDecoderHeadroomBytes) / kWorkingCopies;
    return std::min(budget.maxPixelBytes, ceiling) * kWorkingCopies + kDecoderHeadroomBytes;
}

std::string MiB(std::uint64_t bytes) {
    return std::to_string((bytes + kBytesPerMiB - 1) / kBytesPerMiB) + " MiB";
}

std::string Megapixels(std::uint64_t pixels) {
    return std::to_string((pixels + kPixelsPerMegapixel - 1) / kPixelsPerMegapixel) + " megapixels";
}

std::string TooLargeText(const DecodedAnswer& answer, const PictureBudget& budget) {
    const std::uint64_t pixels = std::uint64_t{answer.width} * answer.height;
    return "The picture is too large to open: " + std::to_string(answer.width) + " x " +
           std::to_string(answer.height) + " pixels at " + std::to_string(answer.bpp) +
           " bits per pixel are " + Megapixels(pixels) + " and " +
           MiB(DecodedPixelBytes(answer.width, answer.height, answer.bpp)) +
           " of pixel data; the limit is " + Megapixels(budget.maxPixels) + " and " +
           MiB(budget.maxPixelBytes) + ".";
}

std::string Seconds(std::chrono::milliseconds duration) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, duration.count() / 1000.0).ptr;
    return std::string(text, end) + " s";
}

std::string SignalText(int signal) {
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
        case DecoderExit::Kind::kTimedOut:
            return "The picture took longer than " + Seconds(deadlines.wallClock) +
                   " to decode; its decoder was stopped.";
        case DecoderExit::Kind::kSignalled:
            if (exit.code == SIGXCPU) {
                return "The picture needed more than " + Seconds(deadlines.processorTime) +
                       " of processor time to decode; its decoder was stopped.";
            }
            return "The picture decoder crashed on this file (" + SignalText(exit.code) + ").";
        case DecoderExit::Kind::kExited:
            break;
    }
    if (exit.code == kDecoderOutOfMemory) {
        return "The picture needs more memory to decode than the limit of " +
               MiB(request.addressSpaceBytes) + ".";
    }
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
        std::lock_guard lock(settingsMutex);
        if (!decoderOverride.empty()) {
            return decoderOverride;
        }
    }
    return RunningProgramDecoder();
}

FIBITMAP* LoadPicture(const std::string& path, int flags) {
    const PictureBudget budget = GetPictureBudget();
    const DecodeDeadlines deadlines = GetDecodeDeadlines();
    const std::string program = GetDecoderPath();
    DecodeRequest request;
    request.path = path;
    request.flags = flags;
    request.budget = budget;
    request.addressSpaceBytes = AddressSpaceFor(budget);
    request.processorSeconds = static_cast<std::uint64_t>(deadlines.processorTime.count());

    std::unique_ptr<DecoderProcess> decoder = DecoderWithRequest(program, request.ToMessage());
    if (decoder->StartError() != 0) {
        AfxMessageBox(FailureText({DecoderExit::Kind::kNotStarted, decoder->StartError()}, request,
                                  deadlines, program),
                      MB_OK);
        return nullptr;
    }
    StartSpareDecoder(program);
    const DecoderExit exit = decoder->Wait(deadlines.wallClock);
    DecodedAnswer answer = ReadDecodedPicture(decoder->AnswerFile(), budget);
    decoder.reset();

    for (const DecoderMessage& message : answer.messages) {
        ShowFreeImageMessage(message.format, message.text.c_str());
    }
    if (exit.kind == DecoderExit::Kind::kExited && exit.code == kDecoderAnswered) {
        switch (answer.status) {
            case AnswerStatus::kPicture:
                return answer.picture.release();
            case AnswerStatus::kNotLoaded:
                return nullptr;
            case AnswerStatus::kTooLarge:
                AfxMessageBox(TooLargeText(answer, budget), MB_OK);
                return nullptr;
            case AnswerStatus::kNoMemory:
                AfxMessageBox("There is not enough memory to hold the picture.", MB_OK);
                return nullptr;
            case AnswerStatus::kMalformed:
            case AnswerStatus::kIncomplete:
                break;
        }
    }
    AfxMessageBox(FailureText(exit, request, deadlines, program), MB_OK);
    return nullptr;
}
