/*
 * Mounts a tmpfs of limited size over a folder for as long as the object lives, so that a test can
 * run out of disk space, and gives helpers to look at the files left behind. If the mount cannot
 * be made, the constructor does not throw but leaves the cause in m_reason.
 */
#include "support/SmallFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

SmallFileSystem::SmallFileSystem(std::string folder, const std::string& size)
    : m_folder(std::move(folder)) {
    if (geteuid() != 0) {
        m_reason = "mounting a small tmpfs needs root";
        return;
    }
    const std::string options = "size=" + size + ",mode=0755";
    if (mount("korvel-test", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
              options.c_str()) != 0) {
        m_reason = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    // Set after a successful mount only, so the destructor never unmounts something this object
    // did not mount.
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted) {
        // MNT_DETACH takes the mount out of the tree even while files in it are still open.
        umount2(m_folder.c_str(), MNT_DETACH);
    }
}

// Needs the mount in place: it is not checked here, and on an ordinary folder the loop would go on
// filling that disk.
void SmallFileSystem::FillUp(const std::string& name) const {
    const std::string path = m_folder + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const std::string block(512, 'f');
    // A partial write still counts as progress; the loop ends when a write stores nothing or
    // fails, as on a full file system.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
