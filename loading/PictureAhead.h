// The next picture, decoded while the user looks at this one, so that stepping forward shows it
// at once. The decode runs on a thread of its own and tells nothing: a picture that fails to
// load ahead is loaded again when it is asked for, and reports then.
#pragma once

#include "loading/LoadPicture.h"

#include <FreeImage.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

class CPictureAhead {
  public:
    CPictureAhead() = default;
    // Stops a decode still under way and releases what it made.
    ~CPictureAhead();
    CPictureAhead(const CPictureAhead&) = delete;
    CPictureAhead& operator=(const CPictureAhead&) = delete;

    // Starts decoding path; what was decoded ahead before is given up.
    void Start(const std::string& path);
    // Stops the decode under way at once, its decoder killed, and releases what it made.
    void GiveUp();
    // The picture decoded for path, once its decode has finished (this waits for it), or null
    // when path is not the one decoded ahead, it did not load, or the file has been written
    // since. The caller owns the picture and releases it with ReleaseLoadedPicture.
    FIBITMAP* Take(const std::string& path);
    // Without waiting: the load of path, with its messages still to be reported, when its decode
    // has finished with a picture of the file as it is now. Nothing otherwise, and then a decode
    // of path is given up, so that an open of its own does not decode the file twice; a decode
    // of another path goes on.
    std::optional<LoadResult> TakeFinished(const std::string& path);
    // The path being decoded ahead; empty when none is.
    const std::string& Path() const { return m_path; }
    // Whether the decode of Path() has finished, so that Take would not wait.
    bool Finished() const;

  private:
    // The finished load of path, if its file has not been written since.
    std::optional<LoadResult> TakeResult(const std::string& path);

    struct Decode;
    std::string m_path;
    std::shared_ptr<Decode> m_decode;
    std::thread m_thread;
};
