// A SQLite file layer over the system's that fails on demand, as a full disk, a failing drive or a
// read-only file system would: the way the tests take the store's disk away without root mounts.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <functional>

namespace failing {

enum class Fault {
    None,
    DiskFull,  // nothing grows: writes and growing the shared-memory file fail (ENOSPC)
    IoError,   // every write, truncate and sync fails (EIO)
    ReadOnly,  // files open read-only and new files cannot be made (EROFS)
};

// While an object lives, every SQLite connection opened without a named file layer goes through it.
// One at a time; faults can be switched on and off while connections are open.
class FailingFileLayer {
public:
    FailingFileLayer() {
        real() = sqlite3_vfs_find(nullptr);
        sqlite3_vfs& v = shim();
        v = sqlite3_vfs{};
        v.iVersion = 1;
        v.szOsFile = static_cast<int>(sizeof(File) + real()->szOsFile);
        v.mxPathname = real()->mxPathname;
        v.zName = "citybus-failing";
        v.xOpen = &open;
        v.xDelete = [](sqlite3_vfs*, const char* name, int dirSync) {
            if (fault() == Fault::ReadOnly) return refuse(SQLITE_IOERR_DELETE);
            return real()->xDelete(real(), name, dirSync);
        };
        v.xAccess = [](sqlite3_vfs*, const char* n, int f, int* out) { return real()->xAccess(real(), n, f, out); };
        v.xFullPathname = [](sqlite3_vfs*, const char* n, int size, char* out) {
            return real()->xFullPathname(real(), n, size, out);
        };
        v.xDlOpen = [](sqlite3_vfs*, const char* n) { return real()->xDlOpen(real(), n); };
        v.xDlError = [](sqlite3_vfs*, int n, char* out) { real()->xDlError(real(), n, out); };
        v.xDlSym = [](sqlite3_vfs*, void* h, const char* s) { return real()->xDlSym(real(), h, s); };
        v.xDlClose = [](sqlite3_vfs*, void* h) { real()->xDlClose(real(), h); };
        v.xRandomness = [](sqlite3_vfs*, int n, char* out) { return real()->xRandomness(real(), n, out); };
        v.xSleep = [](sqlite3_vfs*, int us) { return real()->xSleep(real(), us); };
        v.xCurrentTime = [](sqlite3_vfs*, double* out) { return real()->xCurrentTime(real(), out); };
        // What sqlite3_system_errno reports: the errno the fault stands for.
        v.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
            switch (fault()) {
                case Fault::DiskFull:
                    return ENOSPC;
                case Fault::IoError:
                    return EIO;
                case Fault::ReadOnly:
                    return EROFS;
                case Fault::None:
                    break;
            }
            return real()->xGetLastError ? real()->xGetLastError(real(), n, out) : 0;
        };
        sqlite3_vfs_register(&v, 1);
        Set(Fault::None);
    }
    ~FailingFileLayer() {
        Set(Fault::None);
        OnOpened() = nullptr;
        OnLockRefused() = nullptr;
        sqlite3_vfs_unregister(&shim());
        sqlite3_vfs_register(real(), 1);
    }
    FailingFileLayer(const FailingFileLayer&) = delete;
    FailingFileLayer& operator=(const FailingFileLayer&) = delete;

    void Set(Fault f) {
        fault() = f;
        refusals() = 0;
    }
    // Operations refused since the fault was set.
    int Refusals() const { return refusals(); }

    // Called on the calling thread once the system's layer has answered: a file was opened (its name
    // and SQLite's open flags), or a lock on a file was refused because another connection holds it.
    // The way a test makes another program act at that very moment. Cleared with the layer.
    static std::function<void(const char* name, int flags)>& OnOpened() {
        static std::function<void(const char*, int)> f;
        return f;
    }
    static std::function<void()>& OnLockRefused() {
        static std::function<void()> f;
        return f;
    }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_vfs*& real() {
        static sqlite3_vfs* v = nullptr;
        return v;
    }
    static sqlite3_vfs& shim() {
        static sqlite3_vfs v{};
        return v;
    }
    static std::atomic<Fault>& fault() {
        static std::atomic<Fault> f{Fault::None};
        return f;
    }
    static std::atomic<int>& refusals() {
        static std::atomic<int> n{0};
        return n;
    }
    static int refuse(int code) {
        ++refusals();
        return code;
    }
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static const sqlite3_io_methods* methods() {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods x{};
            x.iVersion = 3;
            x.xClose = [](sqlite3_file* f) {
                sqlite3_file* r = inner(f);
                return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
            };
            x.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
                return inner(f)->pMethods->xRead(inner(f), p, n, at);
            };
            x.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                if (fault() == Fault::DiskFull) return refuse(SQLITE_FULL);
                if (fault() == Fault::IoError) return refuse(SQLITE_IOERR_WRITE);
                return inner(f)->pMethods->xWrite(inner(f), p, n, at);
            };
            x.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                if (fault() == Fault::IoError) return refuse(SQLITE_IOERR_TRUNCATE);
                return inner(f)->pMethods->xTruncate(inner(f), size);
            };
            x.xSync = [](sqlite3_file* f, int flags) {
                if (fault() == Fault::IoError) return refuse(SQLITE_IOERR_FSYNC);
                return inner(f)->pMethods->xSync(inner(f), flags);
            };
            x.xFileSize = [](sqlite3_file* f, sqlite3_int64* out) {
                return inner(f)->pMethods->xFileSize(inner(f), out);
            };
            x.xLock = [](sqlite3_file* f, int l) {
                const int rc = inner(f)->pMethods->xLock(inner(f), l);
                if (rc == SQLITE_BUSY && OnLockRefused()) OnLockRefused()();
                return rc;
            };
            x.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
            x.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
            };
            x.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return inner(f)->pMethods->xFileControl(inner(f), op, arg);
            };
            x.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
            x.xDeviceCharacteristics = [](sqlite3_file* f) {
                return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
            };
            // A shared-memory region that would have to grow on a full disk cannot be made.
            x.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                sqlite3_file* r = inner(f);
                if (fault() == Fault::IoError) return refuse(SQLITE_IOERR_SHMMAP);
                if (fault() == Fault::DiskFull && extend) {
                    const int rc = r->pMethods->xShmMap(r, page, size, 0, out);
                    if (rc != SQLITE_OK || *out != nullptr) return rc;
                    return refuse(SQLITE_IOERR_SHMSIZE);
                }
                return r->pMethods->xShmMap(r, page, size, extend, out);
            };
            x.xShmLock = [](sqlite3_file* f, int at, int n, int flags) {
                return inner(f)->pMethods->xShmLock(inner(f), at, n, flags);
            };
            x.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
            x.xShmUnmap = [](sqlite3_file* f, int del) { return inner(f)->pMethods->xShmUnmap(inner(f), del); };
            x.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return inner(f)->pMethods->xFetch(inner(f), at, n, out);
            };
            x.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return inner(f)->pMethods->xUnfetch(inner(f), at, p);
            };
            return x;
        }();
        return &m;
    }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->real->pMethods = nullptr;
        file->pMethods = nullptr;
        if (fault() == Fault::ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
            int exists = 0;
            if (name == nullptr || real()->xAccess(real(), name, SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK ||
                !exists) {
                return refuse(SQLITE_CANTOPEN);
            }
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        const int rc = real()->xOpen(real(), name, f->real, flags, outFlags);
        if (f->real->pMethods == nullptr) return rc;
        file->pMethods = methods();
        if (rc == SQLITE_OK && name != nullptr && OnOpened()) OnOpened()(name, flags);
        return rc;
    }
};

}  // namespace failing
