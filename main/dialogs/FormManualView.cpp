/*
 * Takes the map's edges as typed texts, has ViewLimits check them and passes good limits to the
 * main window. The sixteen boxes are handled as one ViewLimits::Boxes array, whose order is fixed
 * by boxes(). OK stores that array in the current history slot and then steps to the next one,
 * while the arrow buttons step through the slots and show what each holds. The history lives in
 * the dialog, and the host is held by reference and must outlive it.
 */
#include "dialogs/FormManualView.h"

#include "platform/Prompter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

FormManualView::FormManualView(ViewLimitsHost &host, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("FormManualView"));
    setWindowTitle(QStringLiteral("Set View Limits"));
    setModal(false);
    // Closing unloads the dialog and its history with it; the owner keeps a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    // The index goes into the object name, so the two start RA boxes are txtRA_0 and txtRAH_0 and
    // their end RA partners txtRA_1 and txtRAH_1.
    const auto edit = [this](const char *name, int index) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name) + QLatin1Char('_') + QString::number(index));
        return e;
    };
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<size_t>(i);
        txtRA[k] = edit("txtRA", i);
        TxtDEC[k] = edit("TxtDEC", i);
        txtRAH[k] = edit("txtRAH", i);
        txtRAM[k] = edit("txtRAM", i);
        txtRAS[k] = edit("txtRAS", i);
        txtDED[k] = edit("txtDED", i);
        txtDEM[k] = edit("txtDEM", i);
        txtDES[k] = edit("txtDES", i);
    }
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdClear = new QPushButton(QStringLiteral("Clea&r"), this);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdLeft = new QPushButton(this);
    cmdLeft->setObjectName(QStringLiteral("cmdLeft"));
    cmdLeft->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    cmdRight = new QPushButton(this);
    cmdRight->setObjectName(QStringLiteral("cmdRight"));
    cmdRight->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    // Enter in a box presses OK, since the line edits do not handle the key themselves.
    cmdOK->setDefault(true);

    auto *grid = new QGridLayout(this);
    const auto label = [this](const QString &text) { return new QLabel(text, this); };
    grid->addWidget(label(QStringLiteral("decimal")), 0, 1);
    grid->addWidget(label(QStringLiteral("HH    MM   SS.S")), 0, 2, 1, 3);
    grid->addWidget(label(QStringLiteral("Start RA")), 1, 0);
    grid->addWidget(label(QStringLiteral("End RA")), 2, 0);
    grid->addWidget(label(QStringLiteral("decimal")), 3, 1);
    grid->addWidget(label(QStringLiteral("+/- DD  MM   SS.S")), 3, 2, 1, 3);
    grid->addWidget(label(QStringLiteral("Top DECL")), 4, 0);
    grid->addWidget(label(QStringLiteral("Bot DECL")), 5, 0);
    // Index 0 goes to the upper row of each block and index 1 to the lower: RA uses rows 1 and 2,
    // declination rows 4 and 5. This must agree with the row labels above.
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<size_t>(i);
        grid->addWidget(txtRA[k], 1 + i, 1);
        grid->addWidget(txtRAH[k], 1 + i, 2);
        grid->addWidget(txtRAM[k], 1 + i, 3);
        grid->addWidget(txtRAS[k], 1 + i, 4);
        grid->addWidget(TxtDEC[k], 4 + i, 1);
        grid->addWidget(txtDED[k], 4 + i, 2);
        grid->addWidget(txtDEM[k], 4 + i, 3);
        grid->addWidget(txtDES[k], 4 + i, 4);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdLeft);
    buttons->addWidget(cmdRight);
    buttons->addWidget(cmdClear);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 6, 0, 1, 5);

    connect(cmdOK, &QPushButton::clicked, this, &FormManualView::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FormManualView::cmdCancel_Click);
    connect(cmdClear, &QPushButton::clicked, this, &FormManualView::cmdClear_Click);
    connect(cmdLeft, &QPushButton::clicked, this, &FormManualView::cmdLeft_Click);
    connect(cmdRight, &QPushButton::clicked, this, &FormManualView::cmdRight_Click);
}

// The one place that sets the order of the texts: pairs of start and end, decimal boxes first.
// Position 4 is the start RA's hours and position 15 the bottom declination's seconds. Reading,
// writing, checking and the history all go by these positions, so a change here must be matched in
// ViewLimits.
std::array<QLineEdit *, ViewLimits::kBoxCount> FormManualView::boxes() const
{
    return {txtRA[0],  txtRA[1],  TxtDEC[0], TxtDEC[1], txtRAH[0], txtRAH[1], txtRAM[0], txtRAM[1],
            txtRAS[0], txtRAS[1], txtDED[0], txtDED[1], txtDEM[0], txtDEM[1], txtDES[0], txtDES[1]};
}

ViewLimits::Boxes FormManualView::boxTexts() const
{
    ViewLimits::Boxes texts;
    const auto edits = boxes();
    for (size_t i = 0; i < edits.size(); ++i)
        texts[i] = edits[i]->text();
    return texts;
}

void FormManualView::setBoxTexts(const ViewLimits::Boxes &texts)
{
    const auto edits = boxes();
    for (size_t i = 0; i < edits.size(); ++i)
        edits[i]->setText(texts[i]);
}

void FormManualView::cmdOK_Click()
{
    const ViewLimits::Check c = ViewLimits::check(boxTexts());
    // A failed check leaves the map, the boxes and the history as they were, so the user can
    // correct the texts and press OK again.
    if (!c.ok) {
        Platform::prompter().message(c.message, Platform::MsgButtons::Ok);
        return;
    }
    // Centring on the meridian is switched off before the redraw, so that the redraw already runs
    // with it off and takes its region from the typed limits.
    m_host.clearCenterOnMeridian();
    m_host.RefreshView(c.limits.startRA, c.limits.endRA, c.limits.topDec, c.limits.bottomDec);
    // The texts must be stored before the slot advances, or they would land in the wrong slot.
    // RefreshView returns nothing, so texts are kept even when the map refuses the region.
    // Afterwards the boxes show the next slot, not the limits just applied; the left arrow brings
    // those back.
    UpdateVWS();
    m_history.next();
    UpdateBoxes();
}

void FormManualView::cmdCancel_Click()
{
    close();
}

// Moves on first so that the next OK stores into another slot than the one on display. Only the
// boxes are emptied here; the new slot keeps its texts until an OK overwrites them.
void FormManualView::cmdClear_Click()
{
    m_history.next();
    setBoxTexts(ViewLimits::Boxes{});
}

// Texts typed but not yet accepted with OK are replaced by those of the slot and are not kept; the
// same holds for the right arrow.
void FormManualView::cmdLeft_Click()
{
    m_history.previous();
    UpdateBoxes();
}

void FormManualView::cmdRight_Click()
{
    m_history.next();
    UpdateBoxes();
}

void FormManualView::UpdateVWS()
{
    m_history.store(boxTexts());
}

void FormManualView::UpdateBoxes()
{
    setBoxTexts(m_history.texts(m_history.slot()));
    setWindowTitle(ViewLimits::slotCaption(m_history.slot()));
}
