/*
 * Fetches an update into memory, checks its length and signature, and only then writes it to the
 * update folder, from where startInstaller runs it. fetchAndVerify goes from the cheapest test to
 * the dearest and returns at the first that fails, with a status and a text for the window to
 * show. The same abort flag and guard go to both fetches, so either can be cut short. A path is
 * given only with the Accepted status, and that path is what startInstaller expects.
 */
#include "updater/UpdateDownload.h"

#include "updater/UpdateSignature.h"

#include "platform/AtomicFile.h"
#include "platform/HttpFetch.h"
#include "platform/ProgramFolder.h"
#include "text/FileRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>

namespace UpdateDownload {

QString DownloadFileName(const QString &address)
{
    return FileRoutines::FileNameOnly(address);
}

// The name is joined to the update folder, so a separator or ".." in it could lead to a place
// outside. The backslash is refused on all platforms, not just where it separates folders.
bool isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// 3725 seconds give 01:02:05. Hours are not wrapped at a day and may grow past two digits: 360000
// seconds give 100:00:00. A negative count, as when the clock is set back during a download, shows
// as 00:00:00.
QString ElapsedText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString updatesFolder()
{
    return Platform::programPath(QStringLiteral("Updates"));
}

namespace {

using Status = Outcome::Status;

// Leaves the path unset. The byte count stays 0 for failures that come before a file has been
// received.
Outcome failed(Status status, const QString &text, qint64 byteCount = 0)
{
    Outcome o;
    o.status = status;
    o.text = text;
    o.byteCount = byteCount;
    return o;
}

// A fetch cut short by the user is not an error to report.
bool wasAborted(const Platform::HttpFetch::Result &r)
{
    return r.aborted;
}

} // namespace

// The order matters: the file stays in memory through every check, so the target is written only
// with bytes that have passed them.
Outcome fetchAndVerify(const Request &request, const std::function<void(qint64)> &fetched)
{
    if (request.address.isEmpty())
        return failed(Status::DownloadError, QStringLiteral("No update address was given."));
    const QString name = DownloadFileName(request.address);
    if (!isSafeFileName(name))
        return failed(
            Status::DownloadError,
            QStringLiteral("The address %1 does not end in a file name.").arg(request.address));
    // Done before the fetch, so that an unusable folder is reported without downloading anything
    // first.
    if (!QDir().mkpath(request.folder) || !QFileInfo(request.folder).isDir())
        return failed(Status::DownloadError, QStringLiteral("The folder %1 cannot be made.")
                                                 .arg(QDir::toNativeSeparators(request.folder)));
    const QString target = QDir(request.folder).filePath(name);

    // An announced length is also the most we take: a longer answer is wrong anyway.
    const qint64 cap = request.expectedLength > 0
                           ? std::min<qint64>(request.expectedLength, kMaxDownloadBytes)
                           : kMaxDownloadBytes;
    // Strict mode makes a malformed address an invalid URL, where the default mode would try to
    // repair it.
    const QUrl url(request.address, QUrl::StrictMode);
    const Platform::HttpFetch::Result file =
        Platform::HttpFetch::get(url, kDownloadTimeoutMs, cap, request.abortFlag, request.guard);
    if (wasAborted(file))
        return failed(Status::Aborted, file.errorText);
    if (!file.ok)
        return failed(Status::DownloadError, file.errorText);
    const qint64 count = file.body.size();
    if (count == 0)
        return failed(Status::DownloadError, QStringLiteral("The server sent no bytes."));
    // Called before the length and signature are checked, so it tells only that the bytes have
    // arrived. The callback may be empty.
    if (fetched)
        fetched(count);
    // Zero means no length was announced, and the test is skipped. With 5000 announced, the cap
    // above is 5000 as well, so what is caught here is a shorter answer such as 4200 bytes. A
    // negative length sets no cap of its own but matches no count, so it is refused here.
    if (request.expectedLength != 0 && count != request.expectedLength) {
        QFile::remove(target);
        return failed(Status::VerificationFailed,
                      QStringLiteral("It holds %1 bytes, not the announced %2.")
                          .arg(count)
                          .arg(request.expectedLength),
                      count);
    }

    auto refuse = [&](const QString &why) {
        // What the folder holds under this name must never be mistaken for this update.
        QFile::remove(target);
        return failed(Status::VerificationFailed, why, count);
    };
    const UpdateSignature::TrustedKeys keys = UpdateSignature::loadTrustedKeys(request.keyFile);
    if (!keys.ok)
        return refuse(keys.errorText);
    if (keys.keys.isEmpty()) // no need to fetch a signature nobody could check
        return refuse(QString::fromLatin1(UpdateSignature::kNoTrustedKey));

    // The signature is looked for beside the file, under the same address with the suffix added.
    // Its fetch has its own time limit and takes no more bytes than a signature has.
    const QUrl sigUrl(request.address + QLatin1String(kSignatureSuffix), QUrl::StrictMode);
    const Platform::HttpFetch::Result sig =
        Platform::HttpFetch::get(sigUrl, kSignatureTimeoutMs, UpdateSignature::kSignatureBytes,
                                 request.abortFlag, request.guard);
    // A cancel is no verdict on the file, so it does not go through refuse and the target is left
    // as it is.
    if (wasAborted(sig))
        return failed(Status::Aborted, sig.errorText, count);
    if (!sig.ok)
        return refuse(QStringLiteral("Its signature could not be fetched: %1").arg(sig.errorText));
    QString reason;
    // Checks the bytes in memory, the same ones that are written below, and not a copy read back
    // from the disk.
    if (!UpdateSignature::verify(file.body, sig.body, keys.keys, &reason))
        return refuse(reason);

    QString error;
    // A failure here is reported as a download error, since the file itself has passed its checks.
    if (!Platform::writeFileAtomically(target, file.body, &error))
        return failed(Status::DownloadError, error, count);
    Outcome ok;
    ok.status = Status::Accepted;
    ok.byteCount = count;
    ok.path = target;
    return ok;
}

bool startInstaller(const QString &path, QString *error)
{
    QFile file(path);
    // Adds the owner's right to run and read the file and keeps the permissions it already has.
    if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner)) {
        if (error)
            *error = QStringLiteral("Cannot make %1 runnable: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QProcess process;
    // The path is made absolute because the working directory is changed below, and a relative one
    // could then point elsewhere.
    process.setProgram(QFileInfo(path).absoluteFilePath());
    process.setArguments({});
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    // A detached process outlives the updater, which closes as soon as this succeeds. True means
    // that the installer was started, not that it has finished.
    if (process.startDetached())
        return true;
    if (error) {
        *error = process.errorString();
        // The process may have no text for its failure, and the caller shows this string to the
        // user.
        if (error->isEmpty())
            *error = QStringLiteral("Cannot start %1.").arg(QDir::toNativeSeparators(path));
    }
    return false;
}

} // namespace UpdateDownload
