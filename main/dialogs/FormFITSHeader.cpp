#include "dialogs/FormFITSHeader.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The system's fixed-pitch font; where the system names one that is not fixed pitch
// (a "monospace" alias resolved to a proportional face), the first installed family
// that is.
QFont fixedPitchFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(font).fixedPitch())
        return font;
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        QFont candidate = font;
        candidate.setFamily(family);
        if (QFontInfo(candidate).fixedPitch())
            return candidate;
    }
    return font;
}

} // namespace

FormFITSHeader::FormFITSHeader(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormFITSHeader"));
    setWindowTitle(QStringLiteral("FITS Header"));
    // Fixed border, no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Header cards are 80 columns whose values line up only in a fixed-pitch font.
    Text1->setFont(fixedPitchFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text1);
    setFixedSize(560, 420);
}
