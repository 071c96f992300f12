/*
 * Shows one source-record editor window whose fields, buttons, list and menus mirror the form held
 * by the SourceEditor in m_editor. A command travels one way: the widgets are copied into the
 * form, the editor's handler works on the form, and the form is copied back to the widgets.
 * Widgets therefore hold no state of their own beyond what the user has typed since the last copy.
 * Two flags guard this cycle, one against a second command during a long one, the other against
 * reading widgets that are half updated. Dragging and closing follow the same read, ask and show
 * order outside the common command path.
 */
#include "catalog/editor/FormEditSRC.h"

#include "catalog/editor/FormSrcImportPrompt.h"
#include "platform/ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Catalog::SourceEditor;

// A QPointer turns null by itself when the window is deleted on closing, so the next showEditor()
// builds a new window instead of touching a dead one.
QPointer<FormEditSRC> FormEditSRC::s_instance;

namespace {

// The form keeps comments with CR LF, the box with plain line feeds.
QString toBox(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

QString fromBox(const QString &text)
{
    QString t = text;
    // Existing pairs are folded to a line feed first, so that the second replace cannot double
    // their CR: "a\r\nb" becomes "a\nb" and then "a\r\nb" again, where the second step alone would
    // give "a\r\r\nb".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t;
}

// `width` is an upper limit in pixels, not a fixed size; 0 leaves the box free to grow with its
// layout.
QLineEdit *box(QWidget *parent, const QString &name, int width = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (width > 0)
        e->setMaximumWidth(width);
    return e;
}

} // namespace

void SourceDragLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    // The callback may be empty. It runs inside the mouse event, so with startDrag() behind it
    // this handler returns only when the drag is over.
    if (isEnabled() && pressed)
        pressed();
}

FormEditSRC::FormEditSRC(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormEditSRC"));
    // An accepted close deletes the window, and a pointer kept from showEditor() is dead from then
    // on.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *central = new QWidget(this);
    // Must come before the first addButton(), which takes centralWidget() as the parent of its
    // button.
    setCentralWidget(central);

    // ---- Menus ----
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    // Object names matter at run time: applyForm() finds the menu entries by them, so a renamed
    // entry would no longer follow the form's enabled states.
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    addItem(mnuFile, "mnuLoadSourceFile", QStringLiteral("&Load Source File into Working Copy"),
            [](SourceEditor &e) { e.mnuLoadSourceFile_Click(); });
    addItem(mnuFile, "mnuSaveAs", QStringLiteral("&Save Working Copy As"),
            [](SourceEditor &e) { e.mnuSaveAs_Click(); });
    addItem(mnuFile, "mnuUpdateSource", QStringLiteral("&Update Source with Changes"),
            [](SourceEditor &e) { e.mnuUpdateSource_Click(); });
    addItem(mnuFile, "mnuDiscardChanges", QStringLiteral("Dis&card Changes to Working Copy"),
            [](SourceEditor &e) { e.mnuDiscardChanges_Click(); });
    mnuFile->addSeparator();
    addItem(mnuFile, "mnuImport", QStringLiteral("&Import Records"),
            [](SourceEditor &e) { e.mnuImport_Click(); });
    addItem(mnuFile, "mnuCombineDittos", QStringLiteral("&Combine DITTO Recs"),
            [](SourceEditor &e) { e.mnuCombineDittos_Click(); });
    addItem(mnuFile, "mnuCombinePosition", QStringLiteral("Combine &Based on Position"),
            [](SourceEditor &e) { e.mnuCombinePosition_Click(); });
    addItem(mnuFile, "mnuSortRecords", QStringLiteral("S&ort Records"),
            [](SourceEditor &e) { e.mnuSortRecords_Click(); });
    mnuFile->addSeparator();
    addItem(mnuFile, "mnuNewCat", QStringLiteral("&New Catalog"),
            [](SourceEditor &e) { e.mnuNewCat_Click(); });
    addItem(mnuFile, "mnuSaveAsTabFile", QStringLiteral("Save as Tab Delimited File"),
            [](SourceEditor &e) { e.mnuSaveAsTabFile_Click(); });
    mnuFile->addSeparator();
    QAction *exit = mnuFile->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    // Exit does not go through run(): that would set m_running, and closeEvent() refuses to close
    // while it is set. closeEvent() reads the form itself.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // With no menu given, the entry sits directly on the menu bar.
    addItem(nullptr, "mnuFindRec", QStringLiteral("Find &Record"),
            [](SourceEditor &e) { e.mnuFindRec_Click(); });

    // ---- Record form ----
    txtRA = box(central, QStringLiteral("txtRA"));
    txtRA->setToolTip(QStringLiteral("RA should be in decimal hours 0-24."));
    TxtDEC = box(central, QStringLiteral("TxtDEC"));
    TxtDEC->setToolTip(QStringLiteral("Declination should be in decimal degrees -90 to +90."));
    txtRAH = box(central, QStringLiteral("txtRAH"), 40);
    txtRAM = box(central, QStringLiteral("txtRAM"), 40);
    txtRAS = box(central, QStringLiteral("txtRAS"), 60);
    txtDED = box(central, QStringLiteral("txtDED"), 40);
    txtDEM = box(central, QStringLiteral("txtDEM"), 40);
    txtDES = box(central, QStringLiteral("txtDES"), 60);
    cmdClrDecimal = addButton("cmdClrDecimal", QStringLiteral("CLR"),
                              [](SourceEditor &e) { e.cmdClrDecimal_Click(); });
    cmdConvertToHMS = addButton("cmdConvertToHMS", QStringLiteral("Convert ->"),
                                [](SourceEditor &e) { e.cmdConvertToHMS_Click(); });
    cmdConvertToDecimal = addButton("cmdConvertToDecimal", QStringLiteral("<- Convert"),
                                    [](SourceEditor &e) { e.cmdConvertToDecimal_Click(); });
    cmdClrHMS =
        addButton("cmdClrHMS", QStringLiteral("CLR"), [](SourceEditor &e) { e.cmdClrHMS_Click(); });

    auto *position = new QGridLayout;
    position->addWidget(
        new QLabel(QStringLiteral("decimal hours 0-24     OR   hours     min        sec "),
                   central),
        0, 1, 1, 4);
    position->addWidget(new QLabel(QStringLiteral("RA"), central), 1, 0);
    position->addWidget(txtRA, 1, 1);
    position->addWidget(txtRAH, 1, 2);
    position->addWidget(txtRAM, 1, 3);
    position->addWidget(txtRAS, 1, 4);
    position->addWidget(new QLabel(QStringLiteral("HH MM SS.S"), central), 1, 5);
    position->addWidget(
        new QLabel(QStringLiteral("decimal degrees -90 to 90  OR  deg.     min        sec "),
                   central),
        2, 1, 1, 4);
    position->addWidget(new QLabel(QStringLiteral("DECL"), central), 3, 0);
    position->addWidget(TxtDEC, 3, 1);
    position->addWidget(txtDED, 3, 2);
    position->addWidget(txtDEM, 3, 3);
    position->addWidget(txtDES, 3, 4);
    position->addWidget(new QLabel(QStringLiteral("+/- DD MM SS.S"), central), 3, 5);
    auto *converters = new QHBoxLayout;
    for (QPushButton *b : {cmdClrDecimal, cmdConvertToHMS, cmdConvertToDecimal, cmdClrHMS})
        converters->addWidget(b);
    position->addLayout(converters, 4, 1, 1, 5);

    txtCMT = new QPlainTextEdit(central);
    txtCMT->setObjectName(QStringLiteral("txtCMT"));
    // Without wrapping, each row on the screen is one real line of the comment, so the user sees
    // where the stored line breaks are.
    txtCMT->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *pairs = new QGridLayout;
    pairs->addWidget(new QLabel(QStringLiteral("Freq MHz          Flux Jy"), central), 0, 0, 1, 2);
    // readForm() and applyForm() walk the whole of txtFreq and use the same index for txtFlux, so
    // this loop has to create a box for every element. Row 0 of the grid holds the heading, which
    // puts slot i in row i + 1.
    for (int i = 0; i < Catalog::SourceEditorForm::kSlots; ++i) {
        const size_t k = static_cast<size_t>(i);
        txtFreq[k] = box(central, QStringLiteral("txtFreq%1").arg(i), 90);
        txtFlux[k] = box(central, QStringLiteral("txtFlux%1").arg(i), 90);
        pairs->addWidget(txtFreq[k], i + 1, 0);
        pairs->addWidget(txtFlux[k], i + 1, 1);
    }

    cmdBeginning = addButton("cmdBeginning", QStringLiteral("|<"),
                             [](SourceEditor &e) { e.cmdBeginning_Click(); });
    cmdBeginning->setToolTip(QStringLiteral("First Record"));
    cmdPrev = addButton("cmdPrev", QStringLiteral("<"), [](SourceEditor &e) { e.cmdPrev_Click(); });
    cmdPrev->setToolTip(QStringLiteral("Previous Record"));
    cmdNext = addButton("cmdNext", QStringLiteral(">"), [](SourceEditor &e) { e.cmdNext_Click(); });
    cmdNext->setToolTip(QStringLiteral("Next Record"));
    cmdToEnd =
        addButton("cmdToEnd", QStringLiteral(">|"), [](SourceEditor &e) { e.cmdToEnd_Click(); });
    cmdToEnd->setToolTip(QStringLiteral("To Last Record"));
    txtRecNo = box(central, QStringLiteral("txtRecNo"), 80);
    // Enter is handed on as key code 13, the carriage return. Going through run() copies the typed
    // number into the form before the handler looks at it.
    connect(txtRecNo, &QLineEdit::returnPressed, this,
            [this] { run([](SourceEditor &e) { e.txtRecNo_KeyPress(13); }); });
    cmdInsert = addButton("cmdInsert", QStringLiteral("&Insert Rec"),
                          [](SourceEditor &e) { e.cmdInsert_Click(); });
    cmdDelete = addButton("cmdDelete", QStringLiteral("&Delete Rec"),
                          [](SourceEditor &e) { e.cmdDelete_Click(); });
    cmdEdit = addButton("cmdEdit", QStringLiteral("&Edit Rec"),
                        [](SourceEditor &e) { e.cmdEdit_Click(); });
    cmdEdit->setToolTip(QStringLiteral("Unlocks  record so it can be edited."));
    cmdCancel = addButton("cmdCancel", QStringLiteral("&Cancel"),
                          [](SourceEditor &e) { e.cmdCancel_Click(); });
    cmdOK = addButton("cmdOK", QStringLiteral("&OK"), [](SourceEditor &e) { e.cmdOK_Click(); });

    auto *navigation = new QHBoxLayout;
    for (QPushButton *b : {cmdBeginning, cmdPrev, cmdNext, cmdToEnd})
        navigation->addWidget(b);
    navigation->addWidget(new QLabel(QStringLiteral("Current Rec."), central));
    navigation->addWidget(txtRecNo);
    navigation->addStretch();
    for (QPushButton *b : {cmdInsert, cmdDelete, cmdEdit, cmdCancel, cmdOK})
        navigation->addWidget(b);

    LBLdrag = new SourceDragLabel(QStringLiteral("Drag to Skymap"), central);
    LBLdrag->setObjectName(QStringLiteral("LBLdrag"));
    LBLdrag->setFrameShape(QFrame::Box);
    LBLdrag->pressed = [this] { startDrag(); };
    LBLNumRecs = new QLabel(central);
    LBLNumRecs->setObjectName(QStringLiteral("LBLNumRecs"));
    LBLS = new QLabel(central);
    LBLS->setObjectName(QStringLiteral("LBLS"));
    List1 = new QListWidget(central);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setMaximumHeight(110);

    auto *upper = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addLayout(position);
    left->addWidget(txtCMT, 1);
    upper->addLayout(left, 1);
    upper->addLayout(pairs);
    auto *status = new QHBoxLayout;
    status->addWidget(LBLS, 1);
    status->addWidget(new QLabel(QStringLiteral("Records:"), central));
    status->addWidget(LBLNumRecs);
    status->addWidget(LBLdrag);
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(upper, 1);
    layout->addLayout(navigation);
    layout->addLayout(status);
    layout->addWidget(List1);

    // The hooks are set once all widgets exist, because applyForm() uses them without a check, and
    // before Form_Load(), so that they are in place for anything it calls. The repaint draws the
    // status text at once, even when the running command does not return to the event loop.
    m_editor.hooks.showForm = [this] {
        applyForm();
        if (LBLS)
            LBLS->repaint();
    };
    // This also delivers clicks and close requests in the middle of a command; the m_running tests
    // in run() and closeEvent() turn those away.
    m_editor.hooks.yield = [] { QCoreApplication::processEvents(); };
    m_editor.hooks.importPrompt = [this](const SourceEditor::ImportPromptText &text) {
        showImportPrompt(text);
    };
    // Called directly and not through run(), whose readForm() would first overwrite the form's
    // starting values with the still empty boxes.
    m_editor.Form_Load();
    applyForm();
    resize(820, 560);
    Platform::keepOnScreen(*this);
}

FormEditSRC::~FormEditSRC() = default;

FormEditSRC *FormEditSRC::showEditor()
{
    // Created without a parent, the editor is a window of its own and is freed by its own closing.
    // If one is already open it is brought to the front with its contents untouched.
    if (!s_instance)
        s_instance = new FormEditSRC;
    s_instance->show();
    s_instance->raise();
    s_instance->activateWindow();
    return s_instance;
}

FormEditSRC *FormEditSRC::instance()
{
    // Null while no editor is open; unlike showEditor() this never creates one.
    return s_instance;
}

QAction *FormEditSRC::menuItem(const QString &name) const
{
    // Searches menus and menu bar at any depth and gives null for an unknown name, so callers have
    // to test the result.
    return findChild<QAction *>(name);
}

QAction *FormEditSRC::addItem(QMenu *menu, const char *name, const QString &caption,
                              const std::function<void(SourceEditor &)> &command)
{
    QAction *a = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // The lambda keeps its own copy of `command`, since the reference is only good during this
    // call. An entry with an empty command is shown but does nothing.
    if (command)
        connect(a, &QAction::triggered, this, [this, command] { run(command); });
    return a;
}

QPushButton *FormEditSRC::addButton(const char *name, const QString &caption,
                                    const std::function<void(SourceEditor &)> &command)
{
    auto *b = new QPushButton(caption, centralWidget());
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, command] { run(command); });
    return b;
}

void FormEditSRC::run(const std::function<void(SourceEditor &)> &command)
{
    // A long command lets the event loop run; another command started meanwhile would
    // change the records under it.
    if (m_running)
        return;
    m_running = true;
    // The order is what makes typing count: the handler works on the form, so the boxes are read
    // before it and written after it. Calling applyForm() first would replace the user's text with
    // the old values.
    readForm();
    command(m_editor);
    applyForm();
    m_running = false;
}

void FormEditSRC::showImportPrompt(const SourceEditor::ImportPromptText &text)
{
    // The command is still running here, so its changes so far are shown before the prompt covers
    // the window.
    applyForm();
    FormSrcImportPrompt prompt(this);
    if (!text.caption.isEmpty())
        prompt.setWindowTitle(text.caption);
    prompt.LBLRA->setText(text.LBLRA);
    prompt.LBLDEC->setText(text.LBLDEC);
    QString body = text.LBLT;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    prompt.LBLT->setText(body);
    // 25 twips right of the editor's left edge, 20 twips below the top of its
    // record-number box (15 twips to the pixel).
    const QPoint origin = frameGeometry().topLeft();
    const int recNoTop = txtRecNo->mapTo(this, QPoint(0, 0)).y();
    // 25 / 15 is about 1.67 and 20 / 15 about 1.33, which round to the 2 and 1 pixels added here.
    prompt.move(origin.x() + 2, origin.y() + recNoTop + 1);
    // Called before exec() blocks, the last chance to reach the prompt from outside. The prompt
    // lives on the stack, so the pointer must not be kept after this method returns.
    if (promptShown)
        promptShown(&prompt);
    prompt.exec();
}

void FormEditSRC::readForm()
{
    // Setting a widget can send signals at once. A read in the middle of applyForm() would copy
    // boxes not yet updated back over the new form values.
    if (m_applying)
        return;
    Catalog::SourceEditorForm &f = m_editor.form;
    f.txtRA = txtRA->text();
    f.TxtDEC = TxtDEC->text();
    f.txtRAH = txtRAH->text();
    f.txtRAM = txtRAM->text();
    f.txtRAS = txtRAS->text();
    f.txtDED = txtDED->text();
    f.txtDEM = txtDEM->text();
    f.txtDES = txtDES->text();
    f.txtCMT = fromBox(txtCMT->toPlainText());
    for (size_t i = 0; i < txtFreq.size(); ++i) {
        f.txtFreq[i] = txtFreq[i]->text();
        f.txtFlux[i] = txtFlux[i]->text();
    }
    f.txtRecNo = txtRecNo->text();
}

void FormEditSRC::applyForm()
{
    m_applying = true;
    const Catalog::SourceEditorForm &f = m_editor.form;
    setWindowTitle(f.caption);
    // Text is set only when it differs, because setText() moves the cursor to the end and drops
    // the selection, and applyForm() runs after each command and also during long ones.
    auto set = [](QLineEdit *e, const QString &t) {
        if (e->text() != t)
            e->setText(t);
    };
    set(txtRA, f.txtRA);
    set(TxtDEC, f.TxtDEC);
    set(txtRAH, f.txtRAH);
    set(txtRAM, f.txtRAM);
    set(txtRAS, f.txtRAS);
    set(txtDED, f.txtDED);
    set(txtDEM, f.txtDEM);
    set(txtDES, f.txtDES);
    // Compared in the form's CR LF style: a box with "a\nb" equals a form with "a\r\nb" and is
    // left alone. Setting it anew would lose the cursor position and the undo history.
    if (fromBox(txtCMT->toPlainText()) != f.txtCMT)
        txtCMT->setPlainText(toBox(f.txtCMT));
    for (size_t i = 0; i < txtFreq.size(); ++i) {
        set(txtFreq[i], f.txtFreq[i]);
        set(txtFlux[i], f.txtFlux[i]);
    }
    set(txtRecNo, f.txtRecNo);
    LBLS->setText(f.LBLS);
    LBLNumRecs->setText(f.LBLNumRecs);

    // The element type is spelled out because the list mixes QLineEdit and QPlainTextEdit
    // pointers, from which no common type is deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{txtRA, TxtDEC, txtRAH, txtRAM, txtRAS,
                                                       txtDED, txtDEM, txtDES, txtCMT})
        w->setEnabled(f.fieldsEnabled);
    for (size_t i = 0; i < txtFreq.size(); ++i) {
        txtFreq[i]->setEnabled(f.fieldsEnabled);
        txtFlux[i]->setEnabled(f.fieldsEnabled);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{cmdEdit, cmdInsert, cmdDelete})
        w->setEnabled(f.editButtonsEnabled);
    for (QWidget *w :
         std::initializer_list<QWidget *>{cmdBeginning, cmdPrev, cmdNext, cmdToEnd, txtRecNo})
        w->setEnabled(f.scrollButtonsEnabled);
    cmdOK->setVisible(f.okCancelVisible);
    cmdCancel->setVisible(f.okCancelVisible);
    cmdOK->setText(f.cmdOKCaption);
    cmdCancel->setText(f.cmdCancelCaption);
    LBLdrag->setEnabled(f.LBLdragEnabled);

    // Only the number of lines and the last line are compared, which is enough for lines added at
    // the end. last() is reached only when both counts are equal and above 0, so it is never asked
    // of an empty list.
    if (List1->count() != f.List1.size() ||
        (List1->count() > 0 && List1->item(List1->count() - 1)->text() != f.List1.last())) {
        List1->clear();
        List1->addItems(f.List1);
        // Making the last row current scrolls the newest line into view.
        if (List1->count() > 0)
            List1->setCurrentRow(List1->count() - 1);
    }
    // Keys are the object names given in addItem(). A key without a menu entry is skipped, and an
    // entry without a key keeps its state.
    for (auto it = f.menuEnabled.cbegin(); it != f.menuEnabled.cend(); ++it) {
        if (QAction *a = menuItem(it.key()))
            a->setEnabled(it.value());
    }
    if (QAction *update = menuItem(QStringLiteral("mnuUpdateSource")))
        update->setText(f.mnuUpdateSourceCaption);
    m_applying = false;
}

QMimeData *FormEditSRC::dragData()
{
    // This path does not use run(), so it reads and shows the form itself.
    readForm();
    const std::optional<QByteArray> bytes = m_editor.LBLdrag_MouseDown();
    // Done before the test for a result, so that whatever the handler changed in the form is shown
    // even when there is nothing to drag.
    applyForm();
    if (!bytes)
        return nullptr;
    // The caller owns the returned object until it hands it to a drag. A drop target has to ask
    // for the same MIME type to find the record.
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(Catalog::kSourceRecordMimeType), *bytes);
    return data;
}

void FormEditSRC::startDrag()
{
    QMimeData *data = dragData();
    if (!data)
        return;
    // Lets the window draw the state just applied before exec() takes over until the drop.
    QCoreApplication::processEvents();
    auto *drag = new QDrag(LBLdrag);
    // The drag takes ownership of the data here, and Qt disposes of the drag object itself after
    // exec(), so neither is deleted by hand.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void FormEditSRC::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // Closed while a command runs: the command ends first.
        event->ignore();
        return;
    }
    // Text typed since the last command is only in the boxes; without this read QueryUnload()
    // would decide on older values.
    readForm();
    if (!m_editor.QueryUnload()) {
        // The update the user asked for failed: the changes stay here to be saved.
        applyForm();
        event->ignore();
        return;
    }
    event->accept();
}
