#include "loading/SafeWrite.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

// A file name may be this long at most on the file systems the viewer meets; the temporary
// name adds a leading dot and ".XXXXXX" to the target's.
constexpr std::size_t kNameMax = NAME_MAX;
constexpr std::size_t kTemporaryDecoration = 1 + 7;
constexpr int kNameAttempts = 100;

// Where the file that path names really lies: a symbolic link is followed, so that the link
// stays and the file behind it is replaced, as writing through the link would.
std::string ResolvedTarget(const std::string& path) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    // A link that leads nowhere is replaced itself.
    return real ? std::string(real.get()) : path;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix(6, ' ');
    for (char& letter : suffix) {
        letter = kLetters[pick(random)];
    }
    return suffix;
}

// Created as any new file is, with 0666 left to the umask (and to a folder's default ACL),
// so that a file that did not exist before gets exactly the permissions a plain write would.
int CreateTemporary(const std::string& target, std::string& temporary) {
    const std::string folder = FolderOf(target);
    std::string name = NameOf(target);
    if (name.size() > kNameMax - kTemporaryDecoration) {
        name.resize(kNameMax - kTemporaryDecoration);
    }
    const std::string prefix = (folder == "/" ? "/" : folder + "/") + "." + name + ".";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporary = prefix + RandomSuffix();
        const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// The replaced file's owner and mode go over to the new one. A group or owner the user may not
// give is left as it is; the set-id bits then go too, lest the new file run with the saver's ids.
int TakeOverOwnerAndMode(int fd, const struct stat& old) {
    mode_t mode = old.st_mode & 07777;
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
        }
    }
    return fchmod(fd, mode);
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writes, flushes and syncs the stream, then closes it; 0 or the errno of what failed. Every
// step is checked: stdio holds back the last buffer until the flush, and FreeImage looks
// only at the writes it makes itself.
int WriteAndClose(std::FILE* file, const std::function<bool(std::FILE*)>& write) {
    int error = 0;
    if (!write(file)) {
        error = EIO;
    } else if (std::fflush(file) != 0) {
        error = errno;
    } else if (std::ferror(file)) {
        error = EIO;
    } else if (fsync(fileno(file)) != 0) {
        error = errno;
    }
    if (std::fclose(file) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

}  // namespace

int SafeWriteFile(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    const std::string target = ResolvedTarget(path);
    if (NameOf(target).empty()) {
        return EISDIR;
    }
    struct stat old {};
    bool replacing = false;
    if (stat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            return EISDIR;
        }
        if (!S_ISREG(old.st_mode)) {
            return EINVAL;
        }
        replacing = true;
    } else if (errno != ENOENT) {
        return errno;
    }

    std::string temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) {
        return errno;
    }
    const auto discard = [&temporary](int error) {
        unlink(temporary.c_str());
        return error;
    };
    if (replacing && TakeOverOwnerAndMode(fd, old) != 0) {
        const int error = errno;
        close(fd);
        return discard(error);
    }
    std::FILE* file = fdopen(fd, "w+b");
    if (!file) {
        const int error = errno;
        close(fd);
        return discard(error);
    }
    if (const int error = WriteAndClose(file, write); error != 0) {
        return discard(error);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        return discard(errno);
    }
    SyncFolder(FolderOf(target));
    return 0;
}
