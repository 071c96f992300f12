#include "dialogs/FormFITSHeader.h"

#include "platform/Fonts.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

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
    Text1->setFont(Platform::fixedPitchFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text1);
    setFixedSize(560, 420);
}
