/*
 * Keeps the default output file name and the row template as program-wide values and lets the user
 * edit them in a dialog. load() fills both from the settings, and the dialog copies them into its
 * boxes when it is built, so load() has to run first. Browse and Test work from there without
 * storing anything; only OK writes the boxes back to the shared values and the settings.
 */
#include "planning/FormTrackingFile.h"

#include "planning/PlanningCommon.h"
#include "planning/TrackingSteps.h"

#include "astro/DateTimeValue.h"
#include "astrotext/AngleText.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "text/FileRoutines.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ModuleTracking {

// Empty until load() has run.
QString TrackingTable;

// Replaces both shared values, so a change that was not saved to the settings is lost. The
// defaults are the built-in template and a TrackingTable.txt in the program folder.
void load()
{
    ModuleHorizel::TrackingTableFormat =
        Planning::setting(QStringLiteral("TrackingTableFormat"),
                          QString::fromLatin1(ModuleHorizel::kDefaultTrackingTableFormat));
    TrackingTable =
        Planning::setting(QStringLiteral("TrackingTable"),
                          Platform::programFolder() + QStringLiteral("/TrackingTable.txt"));
}

} // namespace ModuleTracking

// The boxes hold copies of the shared values, so Cancel needs to undo nothing.
FormTrackingFile::FormTrackingFile(const QString &dateFormat, QWidget *parent)
    : QDialog(parent), m_dateFormat(dateFormat)
{
    setObjectName(QStringLiteral("FormTrackingFile"));
    setWindowTitle(QStringLiteral("Tracking File Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    txtFileName = new QLineEdit(ModuleTracking::TrackingTable, this);
    txtOut = new QLineEdit(ModuleHorizel::TrackingTableFormat, this);
    cmdBrowse = new QPushButton(QStringLiteral("Browse"), this);
    cmdTest = new QPushButton(QStringLiteral("&Test"), this);
    cmdTest->setToolTip(
        QStringLiteral("Tests the Output format you have chosen using ALT=45 AZ=180"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdHelp = new QPushButton(QStringLiteral("Help me with this"), this);
    connect(cmdBrowse, &QPushButton::clicked, this, &FormTrackingFile::cmdBrowse_Click);
    connect(cmdTest, &QPushButton::clicked, this, &FormTrackingFile::cmdTest_Click);
    connect(cmdOK, &QPushButton::clicked, this, &FormTrackingFile::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Default File Name"), this));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFileName, 1);
    fileRow->addWidget(cmdBrowse);
    layout->addLayout(fileRow);
    layout->addWidget(new QLabel(QStringLiteral("Output Format"), this));
    layout->addWidget(txtOut);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdTest);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    setMinimumWidth(520);
    // The size hint depends on the rows in the layout, so the height can be fixed only after all
    // of them have been added.
    setFixedHeight(sizeHint().height());
}

// Starts from the folder of the stored file name, not from text typed into the box since. The
// choice goes into the box only and takes effect with OK; cancelling leaves the box as it was.
void FormTrackingFile::cmdBrowse_Click()
{
    QString folder = Platform::programFolder();
    const QString current = ModuleTracking::TrackingTable;
    if (!current.trimmed().isEmpty()) {
        const QString path = QFileInfo(current).path();
        // QFileInfo gives "." for a bare name such as "table.txt", and the program folder is then
        // kept. "C:/Data/table.txt" starts the dialog in C:/Data.
        if (!path.isEmpty() && path != QLatin1String("."))
            folder = path;
    }
    QString chosen = Platform::prompter().saveFileName(
        QStringLiteral("Select Default Tracking Table Path and File Name"), folder,
        QStringLiteral("Text Files (*.txt)"));
    if (chosen.isEmpty())
        return;
    txtFileName->setText(Planning::withDefaultExtension(chosen, QStringLiteral("txt")));
}

// FormatTrackingLine takes no template argument and reads the shared one, so the box's text is put
// there for one call and the old value put back. Keep any early return out of that stretch, or an
// untested template would stay in use after Cancel.
QString FormTrackingFile::testMessage(double localNow) const
{
    const QString kept = ModuleHorizel::TrackingTableFormat;
    ModuleHorizel::TrackingTableFormat = txtOut->text();
    const QString line = ModuleHorizel::FormatTrackingLine(45, 180, localNow);
    ModuleHorizel::TrackingTableFormat = kept;
    const DateTimeValue::Parts p = DateTimeValue::toParts(localNow);
    // Each part is padded to two digits, so 9:05:03 reads "09:05:03". This line shows the input
    // values independently of the template being tried.
    const QString time = QStringLiteral("%1:%2:%3 ")
                             .arg(p.hour, 2, 10, QLatin1Char('0'))
                             .arg(p.minute, 2, 10, QLatin1Char('0'))
                             .arg(p.second, 2, 10, QLatin1Char('0'));
    return QStringLiteral("Test values:\r\nALT = 45  AZ = 180   Time: ") + time +
           TrackingSteps::formatDate(localNow, m_dateFormat) +
           QStringLiteral("\r\n\r\nFile Output:\r\n") + line;
}

// Tries the box's current text at the present local time, before anything is stored. Changing the
// time spec keeps the digits, so 14:30 stays 14:30, where a conversion to UT would move it by the
// zone.
void FormTrackingFile::cmdTest_Click()
{
    QDateTime local = Platform::clock().nowLocal();
    local.setTimeSpec(Qt::UTC); // the clock's own reading, no zone applied
    Platform::prompter().message(testMessage(DateTimeValue::fromQDateTime(local)),
                                 Platform::MsgButtons::Ok, Platform::MsgIcon::None,
                                 QStringLiteral("Tracking File Output Test."));
}

// Updates the shared values as well as the settings: the first make the change count at once, the
// second bring it back at the next load().
void FormTrackingFile::cmdOK_Click()
{
    ModuleHorizel::TrackingTableFormat = txtOut->text();
    Planning::saveSetting(QStringLiteral("TrackingTableFormat"), txtOut->text());
    ModuleTracking::TrackingTable = txtFileName->text();
    Planning::saveSetting(QStringLiteral("TrackingTable"), txtFileName->text());
    accept();
}
