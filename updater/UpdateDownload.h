#pragma once
// The updater's work without its window: fetch the installer, check its length and its
// signature, keep it in the update folder, and start it.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace UpdateDownload {

// The whole download's deadline and the largest installer taken.
inline constexpr int kDownloadTimeoutMs = 60 * 60 * 1000;
inline constexpr qint64 kMaxDownloadBytes = 512LL * 1024 * 1024;
// The signature is small and comes right after the file.
inline constexpr int kSignatureTimeoutMs = 60 * 1000;
// Where the signature of a file is fetched from: the file's address and this.
inline constexpr char kSignatureSuffix[] = ".sig";

// The name the download is saved under: the address after its last "\" or "/" (the whole
// address when it holds neither).
QString DownloadFileName(const QString &address);
// Whether `name` may be a file in the update folder: not empty, not "." or "..", no
// folder part, no control character.
bool isSafeFileName(const QString &name);
// The elapsed time "HH:nn:ss" for a number of seconds (negative counts as 0).
QString ElapsedText(qint64 seconds);
// The update folder under the program folder.
QString updatesFolder();

struct Request
{
    QString address;
    std::int32_t expectedLength = 0; // checked when not 0
    QString folder;                  // where the file is kept (created when missing)
    QString keyFile;                 // the trusted keys
    const bool *abortFlag = nullptr; // ends the fetch early when set
    QObject *guard = nullptr;        // ends the fetch early when destroyed
};

struct Outcome
{
    enum class Status {
        Accepted,           // fetched, verified and saved at `path`
        DownloadError,      // no file fetched or saved; `text` says why
        VerificationFailed, // fetched, refused and not kept; `text` says why
        Aborted             // the abort flag or the guard ended it; nothing kept
    };
    Status status = Status::DownloadError;
    QString text;
    qint64 byteCount = 0; // bytes received
    QString path;         // the saved file when accepted
};

// Fetches `request.address` (http or https) and its signature, checks the announced
// length and the signature against the trusted keys, and saves an accepted file in the
// folder, replacing any earlier file of its name whole. A refused file is never written,
// and an earlier file of its name is removed, so nothing unverified waits there to be run.
// `fetched` is called once the file's bytes are in, with their count.
Outcome fetchAndVerify(const Request &request,
                       const std::function<void(qint64 byteCount)> &fetched = {});

// Makes the saved file runnable by its owner and starts it with no arguments, in its own
// folder, without a shell in between, and without waiting for it. False, with `error` set,
// when it could not be started.
bool startInstaller(const QString &path, QString *error);

} // namespace UpdateDownload
