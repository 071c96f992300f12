/*
 * A modal window in which the user picks a catalogue, a record length and a delimiter, and which
 * then runs Catalog::repairCatalog and shows its progress. Browse stores the choice in m_selected,
 * and Repair works from that member, not from the text in txtInFile. Repair checks its inputs in
 * turn and stops with a message at the first one missing. The run takes place inside the click
 * handler, which lets pending events through after each record.
 */
#include "catalog/repair/FormRepair.h"

#include "catalog/repair/CatalogRepair.h"

#include "platform/Cp1252.h"
#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "text/NumberText.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

void say(const QString &text)
{
    Platform::prompter().message(text);
}

} // namespace

FormRepair::FormRepair(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormRepair"));
    setWindowTitle(QStringLiteral("Repair Raw Radio Source Catalog "));
    setModal(true);

    Label3 = new QLabel(QStringLiteral("Attempt repair of text radio source catalog by "
                                       "eliminationg records of bad length."),
                        this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    txtInFile = new QLineEdit(this);
    txtInFile->setObjectName(QStringLiteral("txtInFile"));
    cmdBrowse = new QPushButton(QStringLiteral("Browse"), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    Label2 = new QLabel(QStringLiteral("Record Length:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtRecLen = new QLineEdit(this);
    txtRecLen->setObjectName(QStringLiteral("txtRecLen"));
    Label1 = new QLabel(QStringLiteral("Record Delimiter:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The order must match the positions in Catalog::repairDelimiter, since only the row number is
    // passed on.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->addItems({QStringLiteral("CRLF"), QStringLiteral("LFCR"), QStringLiteral("CR"),
                     QStringLiteral("LF")});
    // No delimiter is preselected: row -1 makes repairDelimiter return nothing, and
    // cmdRepair_Click then asks for a choice.
    List1->setCurrentRow(-1);
    List1->setMaximumHeight(80);
    cmdRepair = new QPushButton(QStringLiteral("Repair"), this);
    cmdRepair->setObjectName(QStringLiteral("cmdRepair"));
    LBLS = new QLabel(this);
    LBLS->setObjectName(QStringLiteral("LBLS"));
    LBLS->setFrameShape(QFrame::Box);
    LBLS->setMinimumWidth(420);

    // Keeps Enter in a text box from pressing one of the buttons.
    for (QPushButton *b : {cmdBrowse, cmdRepair})
        b->setAutoDefault(false);
    connect(cmdBrowse, &QPushButton::clicked, this, &FormRepair::cmdBrowse_Click);
    connect(cmdRepair, &QPushButton::clicked, this, &FormRepair::cmdRepair_Click);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label3, 0, 0, 1, 3);
    layout->addWidget(txtInFile, 1, 0, 1, 2);
    layout->addWidget(cmdBrowse, 1, 2);
    layout->addWidget(Label2, 2, 0);
    layout->addWidget(txtRecLen, 2, 1);
    layout->addWidget(Label1, 3, 0);
    layout->addWidget(List1, 3, 1);
    layout->addWidget(cmdRepair, 3, 2);
    layout->addWidget(LBLS, 4, 0, 1, 3);
}

// exec() returns only after the window is closed, so the window can live on the stack.
void FormRepair::showRepair(QWidget *parent)
{
    FormRepair window(parent);
    window.exec();
}

void FormRepair::cmdBrowse_Click()
{
    const QString folder =
        Platform::GetSetting(QStringLiteral("Horizel1"), QStringLiteral("Settings"),
                             QStringLiteral("ImportCatalogDir"), Platform::programFolder());
    const QString path = Platform::prompter().openFileName(
        QStringLiteral("Select Source Catalog Data File"), folder,
        QStringLiteral("Catalog files (*.dat);;All files (*)"));
    // Cancelling the file dialog leaves the earlier choice in place.
    if (path.isEmpty())
        return;
    m_selected = path;
    txtInFile->setText(path);
    // A trial open, so that an unreadable file is reported at once. The choice is kept even then,
    // and the repair run does its own reading and reporting.
    QFile check(path);
    if (!check.open(QIODevice::ReadOnly))
        say(QStringLiteral("Error :") + check.errorString());
}

void FormRepair::cmdRepair_Click()
{
    if (m_selected.isEmpty()) {
        say(QStringLiteral("No catalog selected."));
        return;
    }
    const QString repaired = Catalog::derivedPath(m_selected, QStringLiteral("_Repaired"));
    const QString rejected = Catalog::derivedPath(m_selected, QStringLiteral("_Err"));
    const std::optional<QByteArray> delimiter = Catalog::repairDelimiter(List1->currentRow());
    // A list row can be current without being selected, for instance after Ctrl+click has cleared
    // it, so both are checked.
    if (!delimiter || !List1->currentItem() || !List1->currentItem()->isSelected()) {
        say(QStringLiteral("Record delimiter not selected."));
        return;
    }
    // The length excludes the delimiter: rows of 80 characters plus CR LF need 80 here. The upper
    // limit, 1 << 30 = 1073741824, fits the cast to int below; 0 lies inside the range and is
    // refused separately.
    const std::optional<qint64> length = WholeNumberValue(txtRecLen->text(), 0, 1 << 30);
    if (!length || *length == 0) {
        say(QStringLiteral("Please specify record length."));
        return;
    }
    // The event loop runs while the records are sorted: no second run meanwhile.
    cmdRepair->setEnabled(false);
    // repairCatalog has read the input before its first callback, so a file picked through Browse
    // during the run counts only for the next one.
    const Catalog::RepairResult result = Catalog::repairCatalog(
        m_selected, repaired, rejected, *delimiter, static_cast<int>(*length),
        [this](bool good, int bad, const QByteArray &record) {
            if (!good) {
                LBLS->setText(QStringLiteral("Err: ") + PlainNumberText(bad) +
                              QStringLiteral("  ") + Platform::Cp1252::decode(record));
                // Draws the label at once, without waiting for a paint event.
                LBLS->repaint();
            }
            QCoreApplication::processEvents();
        });
    // Done before the result is looked at, so the button also works again after a failed run.
    cmdRepair->setEnabled(true);
    if (!result.ok) {
        say(QStringLiteral("Error :") + result.error);
        return;
    }
    LBLS->setText(QStringLiteral("Done Good:") + PlainNumberText(result.good) +
                  QStringLiteral("  Bad: ") + PlainNumberText(result.bad));
}
