/*
 * Shows the state of a TaskEditor in a modal dialog and passes the user's actions to it, keeping
 * the task rules out of the window. Nearly every action goes through forward: the widgets'
 * contents are copied into the editor's controls, one editor handler runs, and the controls are
 * copied back onto the widgets. Object names tie the two sides together, since visibility and
 * focus requests are looked up by them. runTaskEditor is the way in: it loads the task into the
 * editor, refreshes the window, runs it and reads the outcome from the shared flag
 * TaskEditCanceled.
 */
#include "telescope/editor/FormEditTask.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Horizel {

namespace {

// Accepts both the main Return key and the keypad's Enter. Only the press counts, so the release
// that follows does not trigger the action a second time.
bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void setTextIfChanged(QLineEdit *edit, const QString &text)
{
    // Setting the same text would move the cursor while the user types.
    if (edit->text() != text)
        edit->setText(text);
}

// Refills the box only when its entries differ, because clearing drops the current choice and
// would do so after every action. After a refill the shown entry is not dependable, so callers set
// the index or the text afterwards.
void setItems(QComboBox *box, const QStringList &items)
{
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown.append(box->itemText(i));
    if (shown != items) {
        box->clear();
        box->addItems(items);
    }
}

} // namespace

// Builds in a fixed order: widgets first, then the layouts that place them, then the connections,
// and last a first copy of the editor's state. The editor is held by reference and is not owned.
FormEditTask::FormEditTask(TaskEditor &editor, QWidget *parent) : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("FormEditTask"));
    setProperty("Tag", QStringLiteral("FormEditTask"));
    setModal(true);

    // These helpers give each widget an object name equal to its member name. showControls passes
    // that name to isShown and forward finds the focus target by it, so renaming a widget in one
    // place only breaks both without a compile error.
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char *name, const QString &tip = {}) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(tip);
        return e;
    };
    auto combo = [this](const char *name, bool editable) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        // Without NoInsert, Qt would add a typed name to the list on Enter, and the list would
        // then differ from the editor's and be rebuilt at the next refresh.
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    auto check = [this](const char *name, const QString &text, const QString &tip = {}) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setToolTip(tip);
        return c;
    };
    auto button = [this](const char *name, const QString &text, const QString &tip = {}) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a line
        // edit would then press one of them. With this off, Enter presses a button from an edit
        // only if that button was made the default, as runTaskEditor does with OK on request.
        b->setAutoDefault(false);
        return b;
    };

    Label15 = label("Label15", QStringLiteral("TASK"));
    LBLtaskNum = label("LBLtaskNum", QStringLiteral("0"));
    Label9 = label("Label9", QStringLiteral("Task Type"));
    ComboType = combo("ComboType", false);
    LBLEL = label("LBLEL", QStringLiteral(" EL"));
    LBLAZ = label("LBLAZ", QStringLiteral(" AZ"));
    LBLRADEC = label("LBLRADEC", QStringLiteral("RA            DEC"));
    txtManualEL = edit("txtManualEL");
    TxtManualAZ = edit("TxtManualAZ");
    txtManualRA = edit("txtManualRA");
    txtManualDec = edit("txtManualDec");
    LBLObject = label("LBLObject", QStringLiteral("Object"));
    ComboPlanetNum = combo("ComboPlanetNum", true);
    LBLStartType = label("LBLStartType", QStringLiteral("Start Type"));
    ComboStartType = combo("ComboStartType", false);
    LBLStartVAl = label("LBLStartVAl", QStringLiteral("Start Val"));
    txtStartVal = edit("txtStartVal");
    Label16 = label("Label16", QStringLiteral("UT"));
    txtStartUT = edit("txtStartUT");
    LBLStopType = label("LBLStopType", QStringLiteral("Stop Type"));
    ComboStopType = combo("ComboStopType", false);
    LBLStopVal = label("LBLStopVal", QStringLiteral("Stop Val"));
    txtStopVal = edit("txtStopVal");
    Label17 = label("Label17", QStringLiteral("UT"));
    txtStopUT = edit("txtStopUT");
    chkNoWait = check("chkNoWait", QStringLiteral("No Wait"),
                      QStringLiteral("If observation not possible immediately then proceed to "
                                     "next task in the list."));
    chkRunTrendmill = check("chkRunTrendmill", QStringLiteral("Run Trendmill for this Task."));
    chkLowerCul = check("chkLowerCul", QStringLiteral("Lower Culmination"),
                        QStringLiteral("If objects lower culmination is above the horizon you can "
                                       "choose to drift scan this lower transit."));
    cmdAdjustToBeam = button("cmdAdjustToBeam", QStringLiteral("Adjust to Beamwidth"),
                             QStringLiteral("Provides start and stop types and values based upon "
                                            "the beamwidth and source declination."));
    LBLX = label("LBLX", QStringLiteral("X"));
    txtBWX = edit("txtBWX", QStringLiteral("Multiplier for beamwidth based drift scan calculation. "
                                           "Use 1 to simply scan through the stated beamwidth."));

    FrameTM = new QGroupBox(QStringLiteral("Trendmill Automation Parameters"), this);
    FrameTM->setObjectName(QStringLiteral("FrameTM"));
    Label1 = label("Label1", QStringLiteral("Admin IP:"));
    txtTMIP = edit("txtTMIP", QStringLiteral("IP address where the Admin function of the Trendmill "
                                             "program is listening for a connection."));
    Label2 = label("Label2", QStringLiteral("Admin Port:"));
    txtTMport =
        edit("txtTMport",
             QStringLiteral("Administrative Port number defined in the Trendmill program."));
    lblpw = label("lblpw", QStringLiteral("Admin PW:"));
    txtTMPW = edit("txtTMPW", QStringLiteral("Password required by the Trendmill Admin function."));
    // Masks the display only; text() still returns what was typed, and that is what takeControls
    // copies.
    txtTMPW->setEchoMode(QLineEdit::Password);
    Label3 = label("Label3", QStringLiteral("Profile File:"));
    const QString profileTip = QStringLiteral("Select a Profile File that defines the Trendmill "
                                              "configuration to be used in this observation.");
    txtTMProfile = edit("txtTMProfile", profileTip);
    cmdBrowse = button("cmdBrowse", QStringLiteral("&Browse"), profileTip);
    const QString channelTip = QStringLiteral(
        "Send current position to Trendmill as data for this channel (1-8). Zero is ignored.");
    chkTMRA = check("chkTMRA", QStringLiteral("Send RA on Channel:"), channelTip);
    txtTMRA = edit("txtTMRA");
    chkTMDEC = check("chkTMDEC", QStringLiteral("Send DECL on Channel:"), channelTip);
    txtTMDEC = edit("txtTMDEC");
    chkTMAZ = check("chkTMAZ", QStringLiteral("Send AZ on Channel:"), channelTip);
    txtTMAZ = edit("txtTMAZ");
    chkTMEL = check("chkTMEL", QStringLiteral("Send EL on Channel:"), channelTip);
    txtTMEL = edit("txtTMEL");
    chkTMServerMode = check("chkTMServerMode", QStringLiteral("Run in Server Mode"),
                            QStringLiteral("If not checked Trendmill will be run in Stand Alone "
                                           "mode else in Server Mode."));
    chkTMPublish = check("chkTMPublish", QStringLiteral("Publish"),
                         QStringLiteral("Make the observation publicly listed via the internet."));
    chkStopChart = check("chkStopChart", QStringLiteral("Stop chart when task ends."));
    chkSaveTMDefaults =
        check("chkSaveTMDefaults", QStringLiteral("Save Trendmill Settings as Default"));
    TRMDefaults = button("TRMDefaults", QStringLiteral("Load TRM Defaults"));

    cmdOKAddTask = button("cmdOKAddTask", QStringLiteral("&OK"));
    cmdCancelAddTask = button("cmdCancelAddTask", QStringLiteral("&Cancel"));

    // Layout.
    auto *grid = new QGridLayout;
    grid->addWidget(Label15, 0, 0);
    grid->addWidget(LBLtaskNum, 0, 1);
    grid->addWidget(Label9, 0, 2);
    grid->addWidget(ComboType, 0, 3, 1, 2);
    grid->addWidget(LBLEL, 1, 0);
    grid->addWidget(LBLAZ, 1, 1);
    grid->addWidget(LBLRADEC, 1, 2, 1, 2);
    grid->addWidget(txtManualEL, 2, 0);
    grid->addWidget(TxtManualAZ, 2, 1);
    grid->addWidget(txtManualRA, 2, 2);
    grid->addWidget(txtManualDec, 2, 3);
    grid->addWidget(LBLObject, 3, 0);
    grid->addWidget(ComboPlanetNum, 3, 1, 1, 3);
    grid->addWidget(chkLowerCul, 3, 4);
    grid->addWidget(LBLStartType, 4, 0);
    grid->addWidget(ComboStartType, 4, 1);
    grid->addWidget(LBLStartVAl, 4, 2);
    grid->addWidget(txtStartVal, 4, 3);
    grid->addWidget(Label16, 4, 4);
    grid->addWidget(txtStartUT, 4, 5);
    grid->addWidget(LBLStopType, 5, 0);
    grid->addWidget(ComboStopType, 5, 1);
    grid->addWidget(LBLStopVal, 5, 2);
    grid->addWidget(txtStopVal, 5, 3);
    grid->addWidget(Label17, 5, 4);
    grid->addWidget(txtStopUT, 5, 5);
    grid->addWidget(cmdAdjustToBeam, 6, 1, 1, 2);
    grid->addWidget(LBLX, 6, 3, Qt::AlignRight);
    grid->addWidget(txtBWX, 6, 4);
    grid->addWidget(chkNoWait, 7, 0, 1, 2);
    grid->addWidget(chkRunTrendmill, 7, 2, 1, 3);

    // The group's widgets were created as children of the dialog. Adding them to a layout
    // installed on FrameTM makes them children of FrameTM, which is why showControls has to
    // collect children from both.
    auto *frame = new QGridLayout(FrameTM);
    frame->addWidget(Label1, 0, 0);
    frame->addWidget(txtTMIP, 0, 1);
    frame->addWidget(Label2, 0, 2);
    frame->addWidget(txtTMport, 0, 3);
    frame->addWidget(lblpw, 1, 0);
    frame->addWidget(txtTMPW, 1, 1);
    frame->addWidget(TRMDefaults, 1, 2, 1, 2);
    frame->addWidget(Label3, 2, 0);
    frame->addWidget(txtTMProfile, 2, 1, 1, 2);
    frame->addWidget(cmdBrowse, 2, 3);
    frame->addWidget(chkTMRA, 3, 0);
    frame->addWidget(txtTMRA, 3, 1);
    frame->addWidget(chkTMDEC, 3, 2);
    frame->addWidget(txtTMDEC, 3, 3);
    frame->addWidget(chkTMAZ, 4, 0);
    frame->addWidget(txtTMAZ, 4, 1);
    frame->addWidget(chkTMEL, 4, 2);
    frame->addWidget(txtTMEL, 4, 3);
    frame->addWidget(chkTMServerMode, 5, 0);
    frame->addWidget(chkTMPublish, 5, 1);
    frame->addWidget(chkStopChart, 5, 2, 1, 2);
    frame->addWidget(chkSaveTMDefaults, 6, 0, 1, 4);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOKAddTask);
    buttons->addWidget(cmdCancelAddTask);

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(FrameTM);
    outer->addLayout(buttons);
    // Ties the window to its size hint: it grows and shrinks as showControls shows or hides
    // controls, and the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // The user's actions.
    connect(ComboType, &QComboBox::activated, this,
            [this](int i) { forward([this, i] { m_editor.ComboType_Click(i); }); });
    // Qt emits activated only when the user picks an entry, including the current one again, and
    // not for setCurrentIndex, so showControls does not set off these handlers. The index travels
    // as an argument because takeControls does not copy it.
    connect(ComboStartType, &QComboBox::activated, this,
            [this](int i) { forward([this, i] { m_editor.ComboStartType_Click(i); }); });
    connect(ComboStopType, &QComboBox::activated, this,
            [this](int i) { forward([this, i] { m_editor.ComboStopType_Click(i); }); });
    connect(ComboPlanetNum, &QComboBox::activated, this,
            [this](int i) { forward([this, i] { m_editor.ComboPlanetNum_Click(i); }); });
    // The editable box keeps the focus itself and hands the keys to its line edit
    // directly, so its Enter and its focus are watched on the box: Enter searches (and is
    // not passed on, where it would press OK), leaving the box searches a new name.
    ComboPlanetNum->installEventFilter(this);
    ComboPlanetNum->lineEdit()->installEventFilter(this);
    // The declination edit has no signal connected; eventFilter reports each key pressed in it to
    // the editor.
    txtManualDec->installEventFilter(this);
    connect(chkLowerCul, &QCheckBox::clicked, this,
            [this] { forward([this] { m_editor.chkLowerCul_Click(); }); });
    connect(chkRunTrendmill, &QCheckBox::clicked, this,
            [this] { forward([this] { m_editor.chkRunTrendmill_Click(); }); });
    // The four channel boxes share one handler and are told apart by these strings, which must
    // match what chkTMChannel_Click expects.
    const std::pair<QCheckBox *, const char *> channels[] = {
        {chkTMRA, "RA"}, {chkTMDEC, "DEC"}, {chkTMAZ, "AZ"}, {chkTMEL, "EL"}};
    for (const auto &[box, name] : channels) {
        // Captured by value in the lambda below, since the click comes long after this loop's
        // variables are gone.
        const QString channel = QString::fromLatin1(name);
        connect(box, &QCheckBox::clicked, this, [this, channel] {
            forward([this, channel] { m_editor.chkTMChannel_Click(channel); });
        });
    }
    connect(cmdAdjustToBeam, &QPushButton::clicked, this,
            [this] { forward([this] { m_editor.cmdAdjustToBeam_Click(); }); });
    connect(TRMDefaults, &QPushButton::clicked, this,
            [this] { forward([this] { m_editor.TRMDefaults_Click(); }); });
    connect(cmdBrowse, &QPushButton::clicked, this,
            [this] { forward([this] { m_editor.cmdBrowse_Click(); }); });
    // The handler's answer can be read right after forward because forward runs the action before
    // it returns. If the editor refuses the task, or forward returns early during a refresh, close
    // stays false and the dialog stays open with its contents.
    connect(cmdOKAddTask, &QPushButton::clicked, this, [this] {
        bool close = false;
        forward([this, &close] { close = m_editor.cmdOKAddTask_Click(); });
        if (close)
            accept();
    });
    // Does not go through forward: what was typed since the last action is not copied into the
    // editor, and the widgets are not refreshed, as the window is about to close.
    connect(cmdCancelAddTask, &QPushButton::clicked, this, [this] {
        m_editor.cmdCancelAddTask_Click();
        reject();
    });

    // Shows whatever the editor holds at this moment. A task loaded later needs another call,
    // which runTaskEditor makes after LoadTask.
    showControls();
}

void FormEditTask::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // LoadTask has just applied the visibility rules; activation marks the edit as
    // cancelled until OK.
    if (!m_activated) {
        // Done at the first show only, so that showing the window again cannot overwrite a result
        // the editor has already set.
        m_activated = true;
        TaskEditCanceled() = true;
    }
}

// Returning true swallows the event, so neither the widget nor the dialog sees it; returning false
// lets the widget handle it as usual.
bool FormEditTask::eventFilter(QObject *watched, QEvent *event)
{
    // Both the box and its line edit are checked because both carry this filter and either may
    // receive the key.
    const bool objectBox = watched == ComboPlanetNum || watched == ComboPlanetNum->lineEdit();
    if (objectBox && isEnter(event)) {
        forward([this] { m_editor.ComboPlanetNum_Enter(); });
        return true;
    }
    if (watched == ComboPlanetNum && event->type() == QEvent::FocusOut) {
        // Not when the list drops down, another window (a message) takes the focus, or
        // the user goes for OK (which checks the name itself) or Cancel.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // When FocusOut arrives, Qt has already recorded the widget that gains the focus, so this
        // is the user's target and not the box being left. It is null when the focus goes nowhere
        // in this application.
        QWidget *next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            next != cmdOKAddTask && next != cmdCancelAddTask && isVisible())
            forward([this] { m_editor.ComboPlanetNum_LostFocus(); });
        // The box must still process the loss of focus itself, whether or not a search was
        // started.
        return false;
    }
    // The filter runs before the line edit handles the key, so the editor is given the text as it
    // was before it: with "3" in the edit and 4 pressed, it receives "3", and the 4 is added
    // afterwards. Enter is reported as such and then swallowed, so it does not reach the dialog's
    // default button.
    if (watched == txtManualDec && event->type() == QEvent::KeyPress) {
        const bool enter = isEnter(event);
        forward([this, enter] { m_editor.txtManualDec_KeyPress(enter); });
        return enter;
    }
    return QDialog::eventFilter(watched, event);
}

// The order matters: the handler must work on what is on screen now, and the refresh must follow
// it, or the next call would copy the old widget contents over the handler's changes.
void FormEditTask::forward(const std::function<void()> &action)
{
    // Filling or hiding widgets can itself raise events, for example a FocusOut when a focused box
    // is hidden. Acting on them here would copy half-refreshed widgets back into the editor.
    if (m_showing)
        return;
    takeControls();
    action();
    showControls();
    // Handled after the refresh, because a control the action has just revealed cannot be found
    // visible before it. The search also reaches into FrameTM. The request is cleared even when no
    // visible widget matches, so it does not carry over to a later action.
    if (!m_editor.focusRequest.isEmpty()) {
        if (auto *w = findChild<QWidget *>(m_editor.focusRequest); w && w->isVisible())
            w->setFocus();
        m_editor.focusRequest.clear();
    }
}

// Copies only what the user can enter. The caption, the task number, the lists with their indexes
// and the two UT edits go one way, from editor to widgets. A new input must be added here as well
// as in showControls; otherwise the next action replaces what was typed with the editor's old
// value.
void FormEditTask::takeControls()
{
    EditTaskControls &c = m_editor.controls;
    // Taken as text and not as an index, since the user may type a name that is not in the list.
    c.ComboPlanetNum = ComboPlanetNum->currentText();
    c.txtManualEL = txtManualEL->text();
    c.TxtManualAZ = TxtManualAZ->text();
    c.txtManualRA = txtManualRA->text();
    c.txtManualDec = txtManualDec->text();
    c.txtStartVal = txtStartVal->text();
    c.txtStopVal = txtStopVal->text();
    c.chkNoWait = chkNoWait->isChecked();
    c.chkRunTrendmill = chkRunTrendmill->isChecked();
    c.chkLowerCul = chkLowerCul->isChecked();
    c.txtBWX = txtBWX->text();
    c.txtTMIP = txtTMIP->text();
    c.txtTMport = txtTMport->text();
    c.txtTMPW = txtTMPW->text();
    c.txtTMProfile = txtTMProfile->text();
    c.chkTMRA = chkTMRA->isChecked();
    c.chkTMDEC = chkTMDEC->isChecked();
    c.chkTMAZ = chkTMAZ->isChecked();
    c.chkTMEL = chkTMEL->isChecked();
    c.txtTMRA = txtTMRA->text();
    c.txtTMDEC = txtTMDEC->text();
    c.txtTMAZ = txtTMAZ->text();
    c.txtTMEL = txtTMEL->text();
    c.chkTMServerMode = chkTMServerMode->isChecked();
    c.chkTMPublish = chkTMPublish->isChecked();
    c.chkStopChart = chkStopChart->isChecked();
    c.chkSaveTMDefaults = chkSaveTMDefaults->isChecked();
}

// Can be called repeatedly: unchanged lists and texts are left alone, so a refresh in the middle
// of typing keeps the cursor where it is. The flag set here makes forward ignore events until the
// last widget is done.
void FormEditTask::showControls()
{
    m_showing = true;
    const EditTaskControls &c = m_editor.controls;
    setWindowTitle(c.caption);
    LBLtaskNum->setText(c.LBLtaskNum);
    // The entries must be in place before the index is set, because an index outside the list
    // selects nothing; -1 leaves the box without a choice.
    setItems(ComboType, c.ComboTypeList);
    ComboType->setCurrentIndex(c.ComboTypeIndex);
    setItems(ComboStartType, c.ComboStartTypeList);
    ComboStartType->setCurrentIndex(c.ComboStartTypeIndex);
    setItems(ComboStopType, c.ComboStopTypeList);
    ComboStopType->setCurrentIndex(c.ComboStopTypeIndex);
    // The text comes after the list because a refill can replace what the box shows. Setting the
    // edit text also allows names that are not among the entries.
    setItems(ComboPlanetNum, c.ComboPlanetNumList);
    if (ComboPlanetNum->currentText() != c.ComboPlanetNum)
        ComboPlanetNum->setEditText(c.ComboPlanetNum);

    // Holds pointers into the editor's controls, so the texts are not copied; they stay valid
    // because nothing changes the controls during the loop.
    const std::pair<QLineEdit *, const QString *> edits[] = {{txtManualEL, &c.txtManualEL},
                                                             {TxtManualAZ, &c.TxtManualAZ},
                                                             {txtManualRA, &c.txtManualRA},
                                                             {txtManualDec, &c.txtManualDec},
                                                             {txtStartVal, &c.txtStartVal},
                                                             {txtStopVal, &c.txtStopVal},
                                                             {txtStartUT, &c.txtStartUT},
                                                             {txtStopUT, &c.txtStopUT},
                                                             {txtBWX, &c.txtBWX},
                                                             {txtTMIP, &c.txtTMIP},
                                                             {txtTMport, &c.txtTMport},
                                                             {txtTMPW, &c.txtTMPW},
                                                             {txtTMProfile, &c.txtTMProfile},
                                                             {txtTMRA, &c.txtTMRA},
                                                             {txtTMDEC, &c.txtTMDEC},
                                                             {txtTMAZ, &c.txtTMAZ},
                                                             {txtTMEL, &c.txtTMEL}};
    for (const auto &[edit, text] : edits)
        setTextIfChanged(edit, *text);
    // setChecked does not emit clicked, the signal the handlers are connected to, so restoring a
    // tick does not run its handler.
    const std::pair<QCheckBox *, bool> checks[] = {{chkNoWait, c.chkNoWait},
                                                   {chkRunTrendmill, c.chkRunTrendmill},
                                                   {chkLowerCul, c.chkLowerCul},
                                                   {chkTMRA, c.chkTMRA},
                                                   {chkTMDEC, c.chkTMDEC},
                                                   {chkTMAZ, c.chkTMAZ},
                                                   {chkTMEL, c.chkTMEL},
                                                   {chkTMServerMode, c.chkTMServerMode},
                                                   {chkTMPublish, c.chkTMPublish},
                                                   {chkStopChart, c.chkStopChart},
                                                   {chkSaveTMDefaults, c.chkSaveTMDefaults}};
    for (const auto &[box, on] : checks)
        box->setChecked(on);

    // Visibility: every named control follows the editor's table.
    QList<QWidget *> named = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Direct children only, in two steps, so that parts inside a control, such as the line edit of
    // an editable combo box, are not treated as controls of their own.
    named += FrameTM->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : named) {
        // Widgets without a name have no entry to look up, and child windows such as message boxes
        // must not be shown or hidden with the form's controls.
        if (!w->objectName().isEmpty() && !w->isWindow())
            w->setVisible(c.isShown(w->objectName()));
    }
    m_showing = false;
}

bool runTaskEditor(TaskEditor &editor, const TaskEditor::Task &task,
                   const TaskEditorOpening &opening, QWidget *parent)
{
    FormEditTask form(editor, parent);
    if (!opening.caption.isEmpty())
        editor.controls.caption = opening.caption;
    // Set before LoadTask, so the editor already has this telescope's values when it prepares the
    // task.
    editor.tTelescopeLat = opening.telescopeLat;
    editor.tBeamWidth = opening.beamWidth;
    // Starts from "cancelled", so a dialog that closes without the editor reporting success, for
    // example with Escape, does not count as OK.
    TaskEditCanceled() = true;
    editor.LoadTask(task, opening.parentTag, opening.taskIndexNum, opening.doInsert);
    // The constructor showed the editor as it was before LoadTask; without this call the window
    // would open with that earlier state.
    form.showControls();
    if (opening.focusOK) {
        // Auto-default is off for the buttons, so OK is made the default explicitly. The focus set
        // here takes effect once exec shows the window.
        form.cmdOKAddTask->setDefault(true);
        form.cmdOKAddTask->setFocus();
    }
    form.exec();
    // The outcome comes from the flag and not from exec's return code, so the editor decides
    // whether the task was accepted.
    return !TaskEditCanceled();
}

} // namespace Horizel
