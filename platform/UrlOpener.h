#pragma once
// Opening web pages and documents in the user's programs, behind a seam so that tests
// record what would be opened. Only http and https addresses and existing documents
// (files and folders) are opened, never a program.
#include <QList>
#include <QString>
#include <QUrl>

namespace Platform {

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Asks the desktop to open `url`; false when it is refused or cannot be opened.
    virtual bool open(const QUrl &url) = 0;
};

// Whether `url` may be handed to the desktop: an http or https address with a host, or
// a local file or folder that exists and is not a program (an executable file, a .desktop
// launcher, or a file the desktop would run anyway: a script, a binary, a Windows or Java
// program, an application image). `why` (when given) says why not.
bool isSafeToOpen(const QUrl &url, QString *why = nullptr);

// Opens through QDesktopServices, after isSafeToOpen().
class DesktopUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};

// Records every request; accepts those that isSafeToOpen() allows, as the real one does.
class RecordingUrlOpener : public UrlOpener
{
public:
    // Installs itself as the process opener for its lifetime.
    RecordingUrlOpener();
    ~RecordingUrlOpener() override;
    RecordingUrlOpener(const RecordingUrlOpener &) = delete;
    RecordingUrlOpener &operator=(const RecordingUrlOpener &) = delete;

    bool open(const QUrl &url) override;

    QList<QUrl> requested; // every call, in order
    QList<QUrl> opened;    // those that would have been opened

private:
    UrlOpener *m_previous = nullptr;
};

// The process-wide opener; a DesktopUrlOpener unless one is set. setUrlOpener(nullptr)
// restores the default.
UrlOpener &urlOpener();
void setUrlOpener(UrlOpener *opener);

} // namespace Platform
