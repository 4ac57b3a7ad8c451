// The file-system steps of the file operations: copying trees faithfully, removing them, and
// telling where names lead.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/rtl/files.h"
#include "platform/rtl/strings.h"
#include "platform/shell/fileoperation_internal.h"
#include "platform/win32/winerror.h"

// Several errno values collapse into one code: EEXIST, ENOTEMPTY and EISDIR all give
// ERROR_ALREADY_EXISTS, so a non-empty folder in the way reads as an existing name, and any value
// not listed here falls to ERROR_WRITE_FAULT.
Integer ZynErrnoToWin32(int Error) {
    switch (Error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR: return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY: return ERROR_BUSY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_WRITE_FAULT;
    }
}

namespace {

// Reads errno, so it must be called straight after the failing call, before a close or anything
// else can change errno; CopyFile saves the code before closing for this reason.
Integer LastError() {
    return ZynErrnoToWin32(errno);
}

// Avoids a doubled slash: Join("/", "a") is "/a" and Join("x", "a") is "x/a"; an empty Folder
// gives Name alone.
String Join(const String& Folder, const String& Name) {
    return Folder.empty() || Folder.back() == '/' ? Folder + Name : Folder + "/" + Name;
}

// FolderOf("a/b") is "a", FolderOf("/b") is "/", and a bare "b" gives ".", so a temporary always
// lands in the folder that To would be in.
String FolderOf(const String& Path) {
    const size_t Slash = Path.rfind('/');
    if (Slash == String::npos) return ".";
    return Slash == 0 ? String("/") : Path.substr(0, Slash);
}

// A fresh name beside To for the copy in progress; short, so that it fits where To fits.
String TemporaryBeside(const String& To) {
    // Atomic, so concurrent copies in one process draw distinct numbers; the pid keeps processes
    // apart, and the exclusive open, symlink and mkfifo all fail rather than reuse a name that
    // already exists.
    static std::atomic<unsigned> Counter{0};
    return Join(FolderOf(To), ".zyncopy-" + IntToStr(static_cast<Integer>(getpid())) + "-" +
                                  IntToStr(static_cast<Integer>(++Counter)));
}

// Gives Temporary its final name: replacing what is there when allowed, never otherwise.
Integer Place(const String& Temporary, const String& To, bool Replace) {
    // A plain rename replaces an existing file in one step, so To is never missing or half
    // written; without Replace, a name in the way gives ERROR_ALREADY_EXISTS.
    if (Replace) return ::rename(Temporary.c_str(), To.c_str()) == 0 ? 0 : LastError();
    return ZynRenameNoReplace(Temporary, To);
}

// Times[0] is the access time and Times[1] the modification time; with no descriptor the path form
// is used, and for a link AT_SYMLINK_NOFOLLOW sets the link's own times. Failures are ignored.
void KeepTimes(int Fd, const String& Path, const struct stat& St, bool Link) {
    const timespec Times[2] = {St.st_atim, St.st_mtim};
    if (Fd >= 0) ::futimens(Fd, Times);
    else ::utimensat(AT_FDCWD, Path.c_str(), Times, Link ? AT_SYMLINK_NOFOLLOW : 0);
}

// Owners can only be given away by a privileged process; others keep their own.
void KeepOwner(int Fd, const String& Path, const struct stat& St) {
    // Failures of chown are ignored, so a copy whose owner cannot be kept still succeeds.
    if (::geteuid() != 0) return;
    if (Fd >= 0) (void)!::fchown(Fd, St.st_uid, St.st_gid);
    else (void)!::lchown(Path.c_str(), St.st_uid, St.st_gid);
}

// Tries copy_file_range first, in chunks of up to 1 GiB; when the kernel or the pair of file
// systems refuses it, it switches for the rest of the file to a loop through a 64 KiB buffer.
// Either path ends when a read returns 0.
Integer CopyBytes(int In, int Out) {
    bool Plain = false;
    char Buffer[1 << 16];
    for (;;) {
        ssize_t N;
        if (!Plain) {
            N = ::copy_file_range(In, nullptr, Out, nullptr, 1 << 30, 0);
            if (N < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                          errno == EOPNOTSUPP)) {
                Plain = true;
                continue;
            }
        } else {
            N = ::read(In, Buffer, sizeof Buffer);
            // A short write is resumed from Written, and an interrupted write is retried.
            for (ssize_t Written = 0; N > 0 && Written < N;) {
                const ssize_t W = ::write(Out, Buffer + Written, static_cast<size_t>(N - Written));
                if (W < 0) {
                    if (errno == EINTR) continue;
                    return LastError();
                }
                Written += W;
            }
        }
        // Zero bytes from either path means end of file; an EINTR failure just goes round the loop
        // again.
        if (N == 0) return 0;
        if (N < 0 && errno != EINTR) return LastError();
    }
}

// O_NOFOLLOW makes the open fail if the source became a link after it was examined. The data goes
// into a 0600 temporary that is created exclusively beside To, and is renamed onto To only once it
// is complete.
Integer CopyFile(const String& From, const String& To, const struct stat& St, bool Replace) {
    const int In = ::open(From.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (In < 0) return LastError();
    const String Temporary = TemporaryBeside(To);
    const int Out = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (Out < 0) {
        const Integer Error = LastError();
        ::close(In);
        return Error;
    }
    Integer Error = CopyBytes(In, Out);
    ::close(In);
    if (!Error) {
        // The owner is set before the mode because chown can clear set-user-ID and set-group-ID
        // bits; the times come last because writing would change them.
        KeepOwner(Out, Temporary, St);
        if (::fchmod(Out, St.st_mode & 07777) != 0) Error = LastError();
        KeepTimes(Out, Temporary, St, false);
    }
    // A file system may report a failed write only when the file is closed.
    if (::close(Out) != 0 && !Error) Error = LastError();
    // Any failure, including one during placement, unlinks the temporary, so To keeps what it held
    // before.
    if (!Error) Error = Place(Temporary, To, Replace);
    if (Error) ::unlink(Temporary.c_str());
    return Error;
}

Integer CopySpecial(const String& From, const String& To, const struct stat& St, bool Replace) {
    const String Temporary = TemporaryBeside(To);
    if (S_ISLNK(St.st_mode)) {
        // The buffer has st_size bytes (the length of the link text, or PATH_MAX when 0 is
        // reported) plus one; for a link to "abc" it holds 4 bytes, N is 3 and Target[3] ends the
        // text. N filling the buffer means the link grew, which gives ERROR_INVALID_DATA.
        std::vector<char> Target(static_cast<size_t>(St.st_size > 0 ? St.st_size : PATH_MAX) + 1);
        const ssize_t N = ::readlink(From.c_str(), Target.data(), Target.size());
        if (N < 0) return LastError();
        if (static_cast<size_t>(N) >= Target.size()) return ERROR_INVALID_DATA;
        Target[static_cast<size_t>(N)] = 0;
        if (::symlink(Target.data(), Temporary.c_str()) != 0) return LastError();
    } else if (S_ISFIFO(St.st_mode)) {
        if (::mkfifo(Temporary.c_str(), St.st_mode & 07777) != 0) return LastError();
    } else {
        // Devices and sockets belong to the system that made them.
        return ERROR_NOT_SUPPORTED;
    }
    // The path forms act on the new link or fifo itself, never on what a link points to.
    KeepOwner(-1, Temporary, St);
    KeepTimes(-1, Temporary, St, S_ISLNK(St.st_mode));
    const Integer Error = Place(Temporary, To, Replace);
    if (Error) ::unlink(Temporary.c_str());
    return Error;
}

// The names of a folder, sorted so that the work is done in a predictable order.
Integer Names(const String& Folder, std::vector<String>& Out) {
    // Appends to Out; callers pass an empty vector. The names are sorted by byte value, so "B"
    // comes before "a".
    DIR* D = ::opendir(Folder.c_str());
    if (!D) return LastError();
    while (dirent* E = ::readdir(D)) {
        const String Name = E->d_name;
        if (Name != "." && Name != "..") Out.push_back(Name);
    }
    ::closedir(D);
    std::sort(Out.begin(), Out.end());
    return 0;
}

// Item, Folder and Child call one another recursively; FHooks refers to the caller's hooks, which
// must outlive the copier.
class TCopier {
public:
    explicit TCopier(const TZynCopyHooks& Hooks) : FHooks(Hooks) {}

    Integer Item(const String& From, const String& To, bool Replace) {
        // Step is asked before every item at every depth; a refusal unwinds every level, and each
        // folder made on the way is removed.
        if (FHooks.Step && !FHooks.Step(From)) return ERROR_CANCELLED;
        struct stat St {};
        if (::lstat(From.c_str(), &St) != 0) return LastError();
        if (S_ISDIR(St.st_mode)) return Folder(From, To, St);
        if (S_ISREG(St.st_mode)) return CopyFile(From, To, St, Replace);
        return CopySpecial(From, To, St, Replace);
    }

private:
    // An existing folder at To is merged, and its own mode, owner and times are left as they are;
    // only a folder made here takes the source's. On failure, only a folder made here is removed,
    // so items already placed in a merged folder stay.
    Integer Folder(const String& From, const String& To, const struct stat& St) {
        struct stat Existing {};
        bool Made = false;
        if (::lstat(To.c_str(), &Existing) == 0) {
            if (!S_ISDIR(Existing.st_mode)) return ERROR_ALREADY_EXISTS;
        } else {
            // Owner-only while it is filled, so that a read-only source folder can be filled.
            if (::mkdir(To.c_str(), 0700) != 0) return LastError();
            Made = true;
        }
        std::vector<String> Children;
        Integer Error = Names(From, Children);
        for (size_t I = 0; !Error && I < Children.size(); ++I)
            Error = Child(Join(From, Children[I]), Join(To, Children[I]), Made);
        if (Error) {
            if (Made) ZynRemoveTree(To);
            return Error;
        }
        if (Made) {
            KeepOwner(-1, To, St);
            if (::chmod(To.c_str(), St.st_mode & 07777) != 0) Error = LastError();
            KeepTimes(-1, To, St, false);
        }
        return Error;
    }

    // A child of a folder being copied; in a fresh folder nothing can be in the way.
    Integer Child(const String& From, const String& To, bool FreshFolder) {
        // A fresh folder or a free name is copied without replacing; folder onto folder merges;
        // folder onto non-folder, or the reverse, is ERROR_ALREADY_EXISTS; two non-folders ask
        // Replace, and with no hook set the target is replaced.
        struct stat Source {}, Target {};
        if (FreshFolder || ::lstat(To.c_str(), &Target) != 0) return Item(From, To, false);
        if (::lstat(From.c_str(), &Source) != 0) return LastError();
        if (S_ISDIR(Source.st_mode) && S_ISDIR(Target.st_mode)) return Item(From, To, false);
        if (S_ISDIR(Source.st_mode) || S_ISDIR(Target.st_mode)) return ERROR_ALREADY_EXISTS;
        // Returning 0 lets the remaining siblings go on.
        if (FHooks.Replace && !FHooks.Replace(To)) return 0;  // skipped by the user
        return Item(From, To, true);
    }

    const TZynCopyHooks& FHooks;
};

// The real path of a name that may not exist yet: its nearest existing folder resolved, the
// rest appended.
String ResolveLoose(const String& Path) {
    // Walks up until realpath succeeds: for "/t/l/new/x" with only "/t/l" existing and resolving
    // to "/r", Tail becomes "x", then "new/x", and the result is "/r/new/x". If not even "/"
    // resolves, Path is returned unchanged.
    String Head = Path, Tail;
    for (;;) {
        char Buffer[PATH_MAX];
        if (::realpath(Head.c_str(), Buffer)) return Tail.empty() ? String(Buffer) : Join(Buffer, Tail);
        if (Head == "/" || Head.empty()) return Path;
        const size_t Slash = Head.rfind('/');
        const String Name = Head.substr(Slash + 1);
        Tail = Tail.empty() ? Name : Name + "/" + Tail;
        Head = Slash == 0 ? String("/") : Head.substr(0, Slash);
    }
}

}  // namespace

// Replace applies only to the top item; below it, collisions are decided by Child and the Replace
// hook.
Integer ZynCopyTree(const String& From, const String& To, bool Replace,
                    const TZynCopyHooks& Hooks) {
    TCopier Copier(Hooks);
    return Copier.Item(From, To, Replace);
}

// lstat means a link is unlinked, never followed. The removal is depth-first and stops at the
// first error; what was already removed stays removed.
Integer ZynRemoveTree(const String& Path) {
    struct stat St {};
    if (::lstat(Path.c_str(), &St) != 0) return LastError();
    if (!S_ISDIR(St.st_mode)) return ::unlink(Path.c_str()) == 0 ? 0 : LastError();
    // A read-only folder of ours cannot lose its entries until it may be written again.
    if ((St.st_mode & 0700) != 0700 && St.st_uid == ::geteuid())
        ::chmod(Path.c_str(), (St.st_mode & 07777) | 0700);
    // The chmod result is ignored; if the folder still cannot be changed, the unlink or rmdir
    // below reports the error.
    std::vector<String> Children;
    if (Integer Error = Names(Path, Children)) return Error;
    for (const String& Name : Children)
        if (Integer Error = ZynRemoveTree(Join(Path, Name))) return Error;
    return ::rmdir(Path.c_str()) == 0 ? 0 : LastError();
}

Integer ZynRenameNoReplace(const String& From, const String& To) {
    // EINVAL means the file system refuses the flag, and ENOSYS means the kernel lacks the call;
    // only these two lead to the fallback.
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // A file system without the atomic form: check, then rename.
    struct stat St {};
    if (::lstat(To.c_str(), &St) == 0) return ERROR_ALREADY_EXISTS;
    return ::rename(From.c_str(), To.c_str()) == 0 ? 0 : LastError();
}

bool ZynIsInside(const String& Path, const String& Folder) {
    const String P = ResolveLoose(Path), F = ResolveLoose(Folder);
    // The prefix must end at a '/': a folder "/a/b" contains "/a/b/c" but not "/a/bc". When F ends
    // in '/', as the root does, any longer P that starts with it qualifies.
    return P == F || (P.size() > F.size() && P.compare(0, F.size(), F) == 0 &&
                      (F.back() == '/' || P[F.size()] == '/'));
}

String ZynAbsolutePath(const String& Path) {
    // Relative names are taken from the current directory, and a trailing delimiter is dropped.
    return ExcludeTrailingPathDelimiter(ExpandFileName(Path));
}
