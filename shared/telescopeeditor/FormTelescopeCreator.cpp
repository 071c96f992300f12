/*
 * Builds the dialog of the definition editor and keeps its widgets and the creator's `controls`
 * record in step. The constructor creates, lays out and connects the widgets, then fills them
 * once. After that, data runs in two directions: an edit by the user calls takeControls(), which
 * copies the widgets into `controls`, and the creator's controlsChanged signal calls
 * showControls(), which copies `controls` back onto the widgets. Load, Save, Browse, W/E and Enter
 * in the two position boxes go to the creator, which works on `controls`. The flag m_showing keeps
 * the second direction from setting off the first.
 */
#include "telescopeeditor/FormTelescopeCreator.h"

#include "telescopeeditor/TelescopeCreator.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Telescope {

namespace {

// Returns the pointer it was given, with its own widget type, so that a widget is created, named
// and assigned in one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A push button inside a QDialog is auto-default from the start, so without the two calls Enter in
// a text box would press a button as well as run the box's own handler.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = named(new QPushButton(caption, parent), name);
    // Enter belongs to the latitude and longitude boxes, never to a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// Turns the number kept in `controls` into Qt's state: 1 is checked, 2 is greyed, 0 and any other
// number unchecked. Qt's own values run differently (PartiallyChecked is 1, Checked is 2), so a
// cast in place of the switch would swap the two.
Qt::CheckState checkState(int state)
{
    switch (state) {
    case 1:
        return Qt::Checked;
    case 2:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

// Inverse of checkState() for 0, 1 and 2, so a greyed box the user leaves alone goes back into
// `controls` as 2 when some other widget is edited.
int stateOf(const QCheckBox *box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void setText(QLineEdit *edit, const QString &text)
{
    // Rewriting an unchanged text would throw away the cursor of a box being typed in.
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// The order inside matters: the line edits and check boxes must exist before the findChildren()
// loops near the end, or their edits would not reach the creator.
FormTelescopeCreator::FormTelescopeCreator(TelescopeCreator &creator, QWidget *parent)
    : QDialog(parent), m_creator(creator)
{
    setObjectName(QStringLiteral("FormTelescopeCreator"));
    setWindowTitle(QString::fromLatin1(TelescopeCreator::kCaption));

    auto line = [this](const char *name) { return named(new QLineEdit(this), name); };
    auto check = [this](const char *name, const QString &caption) {
        return named(new QCheckBox(caption, this), name);
    };

    txtTelescopeName = line("txtTelescopeName");
    chkFlip = check("chkFlip", QStringLiteral("Allow AZ Flip."));
    chkFlip->setToolTip(QStringLiteral(
        "Allow the azimuth to change by 180 degrees to compensate for elevation commands "
        "beyond range."));
    txtAZErr = line("txtAZErr");
    txtELerr = line("txtELerr");
    txtELmin = line("txtELmin");
    txtEWBW = line("txtEWBW");
    txtNSBW = line("txtNSBW");
    txtELrange = line("txtELrange");
    txtAZmin = line("txtAZmin");
    txtAZrange = line("txtAZrange");
    txtAZTimeOut = line("txtAZTimeOut");
    txtELTimeout = line("txtELTimeout");
    txtLat = line("txtLat");
    txtLng = line("txtLng");
    cmdEW = button("cmdEW", QStringLiteral("W"), this);
    txtParkAZ = line("txtParkAZ");
    txtParkEL = line("txtParkEL");
    txtDeviceINI = named(new QPlainTextEdit(this), "txtDeviceINI");
    txtDeviceINI->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next widget instead of putting a tab character into the value.
    txtDeviceINI->setTabChangesFocus(true);
    // Four text lines, plus 12 pixels for the frame and margins.
    txtDeviceINI->setFixedHeight(txtDeviceINI->fontMetrics().lineSpacing() * 4 + 12);
    txtCommandDelay = line("txtCommandDelay");
    txtDriver = line("txtDriver");
    cmdBrowse = button("cmdBrowse", QStringLiteral("Browse"), this);
    chkDDE = check("chkDDE", QStringLiteral("Use DDE Driver"));
    txtIP = line("txtIP");
    txtPort = line("txtPort");
    txtPW = line("txtPW");
    txtPW->setEchoMode(QLineEdit::Password);
    // The property takes a character code, and 42 is the asterisk. It changes the display alone:
    // text() still returns the real password, which takeControls() relies on.
    txtPW->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    chkUnloadCP = check("chkUnloadCP", QStringLiteral("Shut Down Control Point on Disconnect"));
    chkRemote = check("chkRemote", QStringLiteral("Telescope is remote."));
    chkMoveUsingRadec = check("chkMoveUsingRadec", QStringLiteral("Move Using RADEC "));
    chkCanTrack = check("chkCanTrack", QStringLiteral("Can Automatically Track"));
    cmdLoad = button("cmdLoad", QStringLiteral("&Load"), this);
    cmdSave = button("cmdSave", QStringLiteral("&Save"), this);
    cmdExit = button("cmdExit", QStringLiteral("E&xit"), this);

    frameSequence = named(new QGroupBox(QStringLiteral("Move Sequence"), this), "frameSequence");
    // Radio buttons exclude each other among children of one parent, so both options belong to the
    // frame and not to the dialog.
    OptSequence[0] =
        named(new QRadioButton(QStringLiteral("AZ then EL"), frameSequence), "OptSequence0");
    OptSequence[1] =
        named(new QRadioButton(QStringLiteral("EL then AZ"), frameSequence), "OptSequence1");
    auto *sequence = new QVBoxLayout(frameSequence);
    sequence->addWidget(OptSequence[0]);
    sequence->addWidget(OptSequence[1]);

    frameConnection = named(new QGroupBox(QStringLiteral("Telescope Connection Parameters"), this),
                            "frameConnection");
    auto *connection = new QFormLayout(frameConnection);
    // These three were created as children of the dialog and move into the frame here.
    // findChildren() searches the whole tree below the dialog, so their edits are still connected
    // further down.
    txtIP->setParent(frameConnection);
    txtPort->setParent(frameConnection);
    txtPW->setParent(frameConnection);
    connection->addRow(QStringLiteral("Remote IP Address"), txtIP);
    connection->addRow(QStringLiteral("Remote Port"), txtPort);
    connection->addRow(QStringLiteral("Password:"), txtPW);

    // Two columns of labelled boxes.
    auto *limits = new QFormLayout;
    limits->addRow(QStringLiteral("AZ Error:"), txtAZErr);
    limits->addRow(QStringLiteral("EL Error:"), txtELerr);
    limits->addRow(QStringLiteral("EL Minimum:"), txtELmin);
    limits->addRow(QStringLiteral("EL Range:"), txtELrange);
    limits->addRow(QStringLiteral("AZ Minimum:"), txtAZmin);
    limits->addRow(QStringLiteral("AZ Range:"), txtAZrange);
    limits->addRow(QStringLiteral("AZ Timeout:"), txtAZTimeOut);
    limits->addRow(QStringLiteral("EL Timeout:"), txtELTimeout);
    limits->addRow(QStringLiteral("Park AZ:"), txtParkAZ);
    limits->addRow(QStringLiteral("Park EL:"), txtParkEL);

    auto *site = new QFormLayout;
    site->addRow(QStringLiteral("EW Beamwidth:"), txtEWBW);
    site->addRow(QStringLiteral("NS Beamwidth:"), txtNSBW);
    site->addRow(QStringLiteral("Latitude:"), txtLat);
    auto *lngRow = new QHBoxLayout;
    lngRow->addWidget(txtLng);
    lngRow->addWidget(cmdEW);
    // Wide enough for two letters though one is shown, so the row keeps its layout when the
    // caption changes between "W" and "E".
    cmdEW->setFixedWidth(cmdEW->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 16);
    site->addRow(QStringLiteral("Longitude:"), lngRow);
    auto *delayRow = new QHBoxLayout;
    delayRow->addWidget(txtCommandDelay);
    delayRow->addWidget(new QLabel(QStringLiteral("ms."), this));
    site->addRow(QStringLiteral("Command Delay:"), delayRow);
    auto *driverRow = new QHBoxLayout;
    driverRow->addWidget(txtDriver);
    driverRow->addWidget(cmdBrowse);
    site->addRow(QStringLiteral("Driver: "), driverRow);
    site->addRow(QStringLiteral("Device INI:"), txtDeviceINI);

    auto *flags = new QVBoxLayout;
    flags->addWidget(chkFlip);
    flags->addWidget(chkDDE);
    flags->addWidget(chkUnloadCP);
    flags->addWidget(chkRemote);
    flags->addWidget(chkMoveUsingRadec);
    flags->addWidget(chkCanTrack);
    flags->addWidget(frameSequence);
    flags->addStretch();

    // Room for what the boxes usually hold: short numbers on the left, paths and
    // addresses in the middle.
    const int digitWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (QLineEdit *edit : {txtAZErr, txtELerr, txtELmin, txtELrange, txtAZmin, txtAZrange,
                            txtAZTimeOut, txtELTimeout, txtParkAZ, txtParkEL})
        edit->setMinimumWidth(digitWidth * 9);
    for (QLineEdit *edit : {txtEWBW, txtNSBW, txtLat, txtLng, txtCommandDelay, txtDriver})
        edit->setMinimumWidth(digitWidth * 16);
    txtDeviceINI->setMinimumWidth(digitWidth * 24);
    for (QFormLayout *form : {limits, site}) {
        // Set explicitly because the defaults for wrapping, growth and label alignment depend on
        // the platform's style.
        form->setRowWrapPolicy(QFormLayout::DontWrapRows);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    auto *name = new QFormLayout;
    name->addRow(QStringLiteral("Telescope Name:"), txtTelescopeName);

    // Each column keeps its rows at their natural height; what is left stays below them.
    auto *limitsColumn = new QVBoxLayout;
    limitsColumn->addLayout(limits);
    limitsColumn->addStretch();
    auto *siteColumn = new QVBoxLayout;
    siteColumn->addLayout(site);
    siteColumn->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(limitsColumn);
    // The stretch of 1 gives this column the extra width when the window is widened; the other two
    // have none.
    columns->addLayout(siteColumn, 1);
    columns->addLayout(flags);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdLoad);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);

    auto *all = new QVBoxLayout(this);
    all->addLayout(name);
    all->addLayout(columns);
    all->addWidget(frameConnection);
    all->addLayout(buttons);

    // The user's edits go straight into the creator's controls.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        connect(edit, &QLineEdit::textEdited, this, &FormTelescopeCreator::takeControls);
    // Unlike textEdited of the line edits, textChanged also fires when the program sets the text.
    // This is the connection for which takeControls() needs the m_showing test.
    connect(txtDeviceINI, &QPlainTextEdit::textChanged, this, &FormTelescopeCreator::takeControls);
    // clicked comes from the user's action and not from setCheckState(), so showControls() does
    // not trigger it. A click on a greyed box moves it to checked, the third state is then
    // switched off, and takeControls() stores 1 where 2 stood; later clicks alternate between 1
    // and 0.
    for (QCheckBox *box : findChildren<QCheckBox *>()) {
        connect(box, &QCheckBox::clicked, this, [this, box] {
            // Only a file shows a box greyed; a click leaves that state for good.
            if (box->checkState() != Qt::PartiallyChecked)
                box->setTristate(false);
            takeControls();
        });
    }
    for (QRadioButton *option : OptSequence)
        connect(option, &QRadioButton::clicked, this, &FormTelescopeCreator::takeControls);

    // Each keystroke has already been copied by textEdited, so the creator's handler finds the
    // current text in `controls` when Enter arrives.
    connect(txtLat, &QLineEdit::returnPressed, &m_creator, &TelescopeCreator::txtLat_Enter);
    connect(txtLng, &QLineEdit::returnPressed, &m_creator, &TelescopeCreator::txtLng_Enter);
    connect(cmdEW, &QPushButton::clicked, &m_creator, &TelescopeCreator::cmdEW_Click);
    connect(cmdBrowse, &QPushButton::clicked, &m_creator, &TelescopeCreator::cmdBrowse_Click);
    connect(cmdLoad, &QPushButton::clicked, &m_creator, &TelescopeCreator::cmdLoad_Click);
    connect(cmdSave, &QPushButton::clicked, &m_creator, &TelescopeCreator::cmdSave_Click);
    // Closes the window without saving and without asking.
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // The creator does not know its widgets: a change it makes to `controls` appears here once it
    // emits this signal.
    connect(&m_creator, &TelescopeCreator::controlsChanged, this,
            &FormTelescopeCreator::showControls);
    connect(&m_creator, &TelescopeCreator::focusTelescopeName, this,
            [this] { txtTelescopeName->setFocus(); });

    // A signal emitted before the connections above existed was missed, so the current state is
    // fetched once.
    showControls();
}

void FormTelescopeCreator::showControls()
{
    // Setting the device text below emits textChanged, which calls takeControls(). Without the
    // flag that call would copy widgets not yet refreshed, such as the driver, the port and the
    // password, over the new values in `controls`, and the rest of this method would then show the
    // old ones.
    m_showing = true;
    const CreatorControls &c = m_creator.controls;
    chkFlip->setChecked(c.chkFlip);
    setText(txtAZErr, c.txtAZErr);
    setText(txtELerr, c.txtELerr);
    setText(txtELmin, c.txtELmin);
    setText(txtEWBW, c.txtEWBW);
    setText(txtNSBW, c.txtNSBW);
    setText(txtELrange, c.txtELrange);
    setText(txtAZmin, c.txtAZmin);
    setText(txtAZrange, c.txtAZrange);
    // No option is chosen for a new definition: the group lets both go off only while
    // it is not exclusive.
    for (QRadioButton *option : OptSequence)
        option->setAutoExclusive(false);
    // With -1 both comparisons are false and neither option is checked.
    OptSequence[0]->setChecked(c.OptSequence == 0);
    OptSequence[1]->setChecked(c.OptSequence == 1);
    for (QRadioButton *option : OptSequence)
        option->setAutoExclusive(true);
    setText(txtAZTimeOut, c.txtAZTimeOut);
    setText(txtELTimeout, c.txtELTimeout);
    setText(txtLat, c.txtLat);
    setText(txtLng, c.txtLng);
    txtLng->setToolTip(c.txtLngToolTip);
    cmdEW->setText(c.cmdEW);
    setText(txtParkAZ, c.txtParkAZ);
    setText(txtParkEL, c.txtParkEL);
    QString ini = c.txtDeviceINI;
    // The box holds its line ends as a single LF. Without the conversion a text of two lines would
    // differ from the box at each call and be set again, which throws the cursor back to the
    // start.
    ini.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (txtDeviceINI->toPlainText() != ini)
        txtDeviceINI->setPlainText(ini);
    setText(txtCommandDelay, c.txtCommandDelay);
    setText(txtDriver, c.txtDriver);
    const std::pair<QCheckBox *, int> boxes[] = {
        {chkDDE, c.chkDDE},           {chkUnloadCP, c.chkUnloadCP},
        {chkRemote, c.chkRemote},     {chkMoveUsingRadec, c.chkMoveUsingRadec},
        {chkCanTrack, c.chkCanTrack},
    };
    for (const auto &[box, state] : boxes) {
        // The third state is open to a box just while it shows 2; a box at 0 or 1 would otherwise
        // pass through grey when clicked.
        box->setTristate(state == 2);
        box->setCheckState(checkState(state));
    }
    setText(txtIP, c.txtIP);
    setText(txtPort, c.txtPort);
    setText(txtPW, c.txtPW);
    setText(txtTelescopeName, c.txtTelescopeName);
    m_showing = false;
}

// Copies the whole window whichever widget was edited, and emits nothing, so an edit does not come
// back through showControls(). The caption of cmdEW and the longitude tooltip are left out, as the
// creator alone sets them.
void FormTelescopeCreator::takeControls()
{
    if (m_showing)
        return;
    CreatorControls &c = m_creator.controls;
    c.chkFlip = chkFlip->isChecked();
    c.txtAZErr = txtAZErr->text();
    c.txtELerr = txtELerr->text();
    c.txtELmin = txtELmin->text();
    c.txtEWBW = txtEWBW->text();
    c.txtNSBW = txtNSBW->text();
    c.txtELrange = txtELrange->text();
    c.txtAZmin = txtAZmin->text();
    c.txtAZrange = txtAZrange->text();
    // The first option gives 0, the second 1, and -1 records that the user has not chosen yet.
    c.OptSequence = OptSequence[0]->isChecked() ? 0 : (OptSequence[1]->isChecked() ? 1 : -1);
    c.txtAZTimeOut = txtAZTimeOut->text();
    c.txtELTimeout = txtELTimeout->text();
    c.txtLat = txtLat->text();
    // This is the text alone. The creator's numeric longitude follows when Enter or W/E is
    // pressed, or when the values are checked for saving.
    c.txtLng = txtLng->text();
    c.txtParkAZ = txtParkAZ->text();
    c.txtParkEL = txtParkEL->text();
    // A line break typed into the connection string is a CR LF in the file, as the
    // box's own line ends were; every reader ends the value there.
    QString ini = txtDeviceINI->toPlainText();
    // Existing CR LF pairs are reduced first, because the next step would turn them into CR CR LF.
    // "a", LF, "b" ends as "a", CR LF, "b".
    ini.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ini.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    c.txtDeviceINI = ini;
    c.txtCommandDelay = txtCommandDelay->text();
    c.txtDriver = txtDriver->text();
    c.chkDDE = stateOf(chkDDE);
    c.txtIP = txtIP->text();
    c.txtPort = txtPort->text();
    c.txtPW = txtPW->text();
    c.chkUnloadCP = stateOf(chkUnloadCP);
    c.chkRemote = stateOf(chkRemote);
    c.chkMoveUsingRadec = stateOf(chkMoveUsingRadec);
    c.chkCanTrack = stateOf(chkCanTrack);
    c.txtTelescopeName = txtTelescopeName->text();
}

} // namespace Telescope
