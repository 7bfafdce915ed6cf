// The pictures beside the open one: the readable pictures of its folder in the order a file
// manager shows them, so that the next and previous picture are the ones the user expects; or
// the pictures the user named together, in the order they were named.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Natural order: runs of digits compare by their value ("img2" before "img10"), the rest
// without regard to case; names equal that way compare byte by byte.
bool NaturalLess(const std::string& a, const std::string& b);

// Whether this FreeImage reads files of the name's extension.
bool IsReadablePictureName(const std::string& name);

// The full paths of the readable pictures in the folder of `path`, in natural order of their
// names. Empty when the folder cannot be read.
std::vector<std::string> PicturesBeside(const std::string& path);

// The picture `step` places after (negative: before) `path` in its folder, or nothing at the
// end. A path no longer in the folder is placed where its name would sort.
std::optional<std::string> PictureBeside(const std::string& path, int step);

// The pictures that the next and the previous step go through: a list that the user named, for
// as long as the step starts from one of its pictures, else the folder's.
class CFolderList {
  public:
    // A picture named twice keeps its first place: every step leads on.
    void Name(const std::vector<std::string>& pictures);
    // Whether steps from `path` go through the named list.
    bool Names(const std::string& path) const;
    // The picture `step` places after (negative: before) `path`, or nothing at the end.
    std::optional<std::string> Beside(const std::string& path, int step) const;
    // The picture has gone: it leaves the named list, and its neighbours close up.
    void Remove(const std::string& path);

  private:
    std::vector<std::string> m_named;
};
