// A file system of a few KiB, to see what a full disk does to a write: a tmpfs mounted on a
// folder of the test's own. Mounting needs root; a test that cannot have one skips and says why.
#pragma once

#include <string>
#include <vector>

class SmallFileSystem {
  public:
    // Mounts on folder, which must exist and be empty; size as tmpfs reads it ("16k").
    explicit SmallFileSystem(std::string folder, const std::string& size = "16k");
    // Unmounts, whatever the test left in it.
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    // Why there is none, when there is none.
    const std::string& Reason() const { return m_reason; }
    const std::string& Folder() const { return m_folder; }

    // Writes a file of that name until the file system has no room left.
    void FillUp(const std::string& name) const;

  private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_reason;
};

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> NamesIn(const std::string& folder);
// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
