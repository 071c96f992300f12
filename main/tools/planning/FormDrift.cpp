/*
 * Runs the drift-scan table window: it asks the host for the transits from a chosen start time,
 * shows them as rows and offers sorting, printing, saving and two map commands on the selected
 * row. Generation moves the host's view to the start time, collects m_list and m_context, and puts
 * the view back. The rows in m_rows are built from those two, and showRows copies them into the
 * tree. Each tree item carries its index into m_rows, so any change to m_rows must be followed by
 * showRows before a row command runs. The list and context are kept so that a change of clock can
 * rebuild the rows without a new search.
 */
#include "planning/FormDrift.h"

#include "planning/PlanningCommon.h"

#include "platform/ProgramFolder.h"
#include "platform/Prompter.h"
#include "platform/ScreenFit.h"
#include "toolwindow/TextTableFile.h"
#include "toolwindow/ToolPrinter.h"

#include <QDateTimeEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The generation moves the working view; whatever happens, it comes back.
class KeptView
{
public:
    explicit KeptView(DriftHost &host) : m_host(host) { m_host.SaveKeepView(); }
    // Runs on normal exit and while an exception unwinds. In cmdGen_Click the guard lives inside
    // the try block, so the view is back before the error message appears.
    ~KeptView()
    {
        try {
            m_host.RestoreKeepView(true);
        } catch (...) {
            // Leaving the view as it is beats ending the program.
        }
    }
    // A copy would restore the same saved view a second time.
    KeptView(const KeptView &) = delete;
    KeptView &operator=(const KeptView &) = delete;

private:
    DriftHost &m_host;
};

// Item data role under which column 0 keeps the row's index into m_rows.
constexpr int kRowIndexRole = Qt::UserRole + 1;

} // namespace

FormDrift::FormDrift(DriftHost &host, QWidget *parent) : QWidget(parent, Qt::Window), m_host(host)
{
    setObjectName(QStringLiteral("FormDrift"));
    setWindowTitle(QStringLiteral("Drift Scan Table Generator"));
    // Closing deletes the window, so it has to be created with new, and a plain pointer to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    DTPicker1 = new QDateTimeEdit(this);
    DTPicker1->setDisplayFormat(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    // With UTC, Qt applies no time zone or daylight saving rules of its own; the picker holds a
    // plain clock reading in the system that lblStart names.
    DTPicker1->setTimeSpec(Qt::UTC);
    lblStart = new QLabel(this);
    OptMeridian = new QRadioButton(QStringLiteral("Meridian Transit"), this);
    OptBeam = new QRadioButton(QStringLiteral("Beam Transit"), this);
    OptMeridian->setChecked(true);
    cmdGen = new QPushButton(QStringLiteral("&Generate Table"), this);
    cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    // Both stay off until cmdGen_Click has run once.
    cmdPrint->setEnabled(false);
    cmdSave->setEnabled(false);
    LV2 = new QTreeWidget(this);
    LV2->setRootIsDecorated(false);
    LV2->setColumnCount(DriftTable::kColumns);
    LV2->setHeaderLabels(DriftTable::headers());
    LV2->setSelectionMode(QAbstractItemView::SingleSelection);
    LV2->header()->setSectionsClickable(true);
    LBLmenu = new QLabel(QStringLiteral("Right click on object and select \"Point To Object on "
                                        "Map\" or \"Show Transit on Sky Map\""),
                         this);
    LBLmenu->hide();
    mnuDriftPop = new QMenu(this);
    mnuShowTransit = mnuDriftPop->addAction(QStringLiteral("Show Transit on Sky Map"));
    mnuPointTo = mnuDriftPop->addAction(QStringLiteral("Point To Object on Map"));

    connect(cmdGen, &QPushButton::clicked, this, &FormDrift::cmdGen_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &FormDrift::cmdPrint_Click);
    connect(cmdSave, &QPushButton::clicked, this, &FormDrift::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(LV2->header(), &QHeaderView::sectionClicked, this, &FormDrift::LV2_ColumnClick);
    // A plain left click opens the menu too. The click has already made the item current, which is
    // what the menu commands act on.
    connect(LV2, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *, int) { mnuDriftPop->popup(QCursor::pos()); });
    LV2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LV2, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A right click on empty space finds no item and opens nothing. Otherwise the item is made
        // current before the menu opens, because the commands ask selectedRow and not the mouse
        // position.
        if (QTreeWidgetItem *item = LV2->itemAt(at)) {
            LV2->setCurrentItem(item);
            mnuDriftPop->popup(LV2->viewport()->mapToGlobal(at));
        }
    });
    connect(mnuPointTo, &QAction::triggered, this, &FormDrift::mnuPointTo_Click);
    connect(mnuShowTransit, &QAction::triggered, this, &FormDrift::mnuShowTransit_Click);

    auto *top = new QHBoxLayout;
    top->addWidget(lblStart);
    top->addWidget(DTPicker1);
    top->addWidget(OptMeridian);
    top->addWidget(OptBeam);
    top->addStretch();
    top->addWidget(cmdGen);
    top->addWidget(cmdPrint);
    top->addWidget(cmdSave);
    top->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(LV2, 1);
    layout->addWidget(LBLmenu);
    resize(820, 420);
    Platform::keepOnScreen(*this);

    // Form_Load
    setStartTime(m_host.DTPick());
    // Remembers the offset that the start time just set belongs to; followTimeDisplay measures
    // later shifts from it.
    m_pickerOffset = m_host.pickerOffset();
    lblStart->setText(QStringLiteral("Start Date / Time ") + (m_host.ShowLocalTime()
                                                                  ? QStringLiteral(" [LOCAL]")
                                                                  : QStringLiteral(" [UT]")));
}

// Moves the window's times to the host's current clock system. The difference between the new and
// the remembered offset is added to the start time and to the stored transits, so the same moments
// are shown on another clock. Calling it again without a change only rewrites the label.
void FormDrift::followTimeDisplay()
{
    const double offset = m_host.pickerOffset();
    if (offset != m_pickerOffset) {
        const double shift = offset - m_pickerOffset;
        setStartTime(startTime() + shift);
        // Stored at once, so that the next call does not add the same shift again.
        m_pickerOffset = offset;
        if (!m_rows.isEmpty()) {
            // Enter, leave and transit times shift together; index 0 is the placeholder and stays
            // as it is.
            for (QVector<double> *times : {&m_list.enters, &m_list.leaves, &m_list.transits})
                for (qsizetype i = 1; i < times->size(); ++i)
                    (*times)[i] += shift;
            // The cells are text and cannot be shifted, so the rows are made anew. The context
            // saved at generation is used, which keeps elevations and offsets tied to the view the
            // list came from. The new rows are in list order, hence the sort that follows.
            m_rows = DriftTable::makeRows(m_list, m_context);
            if (m_sort.sorted)
                DriftTable::sortRows(m_rows, m_sort.column, m_sort.descending);
            showRows();
        }
    }
    lblStart->setText(QStringLiteral("Start Date / Time ") + (m_host.ShowLocalTime()
                                                                  ? QStringLiteral(" [LOCAL]")
                                                                  : QStringLiteral(" [UT]")));
}

double FormDrift::startTime() const
{
    return Planning::pickerValue(*DTPicker1);
}

void FormDrift::setStartTime(double t)
{
    Planning::setPickerValue(*DTPicker1, t);
}

void FormDrift::cmdGen_Click()
{
    try {
        // Must come before RemoteUpdate, which moves the view that this saves.
        KeptView kept(m_host);
        m_host.RemoteUpdate(startTime());
        m_rows.clear();
        // Starts from a fresh list so that no entries of an earlier run remain; its arrays hold
        // only their placeholder element.
        m_list = DriftTable::Transits{};
        if (m_host.GetTransitList(m_list, OptBeam->isChecked())) {
            // Read while the guard is still alive, before the view is restored.
            m_context = m_host.cellContext();
            m_rows = DriftTable::makeRows(m_list, m_context);
        }
        // The user's last sort choice carries over to the new table; before any header click the
        // rows stay in list order.
        if (m_sort.sorted)
            DriftTable::sortRows(m_rows, m_sort.column, m_sort.descending);
    } catch (const std::exception &e) {
        // After a failure part way the table is shown empty rather than with some of its rows.
        m_rows.clear();
        Platform::prompter().message(QStringLiteral("Error in Procedure cmdGen_Click\r\n") +
                                     QString::fromLocal8Bit(e.what()));
    }
    showRows();
    LBLmenu->show();
    activateWindow();
    // Reached after an empty result or an error as well; printing or saving then gives the
    // headings without rows.
    cmdPrint->setEnabled(true);
    cmdSave->setEnabled(true);
}

void FormDrift::showRows()
{
    // Deletes the old items and with them the selection, so after a sort or a rebuild no earlier
    // row remains selected.
    LV2->clear();
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *item = new QTreeWidgetItem;
        for (int c = 0; c < DriftTable::kColumns; ++c)
            item->setText(c, m_rows[i].cells[c]);
        // The index is valid only for the present order of m_rows, which is why each sort is
        // followed by a call to this method.
        item->setData(0, kRowIndexRole, i);
        items << item;
    }
    LV2->addTopLevelItems(items);
    // Each column as wide as its widest cell or its header, so a date-time is read whole.
    for (int c = 0; c < DriftTable::kColumns; ++c)
        LV2->resizeColumnToContents(c);
}

void FormDrift::LV2_ColumnClick(int column)
{
    if (column < 0 || column >= DriftTable::kColumns)
        return;
    // False means the column cannot be sorted by, and the table with its selection is left alone.
    if (!m_sort.click(DriftTable::headers().at(column)))
        return;
    DriftTable::sortRows(m_rows, m_sort.column, m_sort.descending);
    showRows();
}

void FormDrift::selectRow(int row)
{
    // A row outside the table gives a null item, and the selection stays unchanged.
    if (QTreeWidgetItem *item = LV2->topLevelItem(row))
        LV2->setCurrentItem(item);
}

// Returns a pointer into m_rows, or null when nothing is selected. Use it at once: generating,
// sorting or a clock change can move or remove the row behind it.
const DriftTable::Row *FormDrift::selectedRow() const
{
    const QTreeWidgetItem *item = LV2->currentItem();
    if (!item)
        return nullptr;
    const int i = item->data(0, kRowIndexRole).toInt();
    return i >= 0 && i < m_rows.size() ? &m_rows[i] : nullptr;
}

void FormDrift::mnuPointTo_Click()
{
    // Takes the row's exact coordinates, not the rounded text of the RA and DECL cells.
    if (const DriftTable::Row *row = selectedRow())
        m_host.PointToRADEC(row->raHours, row->decDeg);
}

void FormDrift::mnuShowTransit_Click()
{
    // The map goes to the moment the row shows, to the second; the exact transit would
    // show in the date picker with its seconds cut, one second before the row's time.
    if (const DriftTable::Row *row = selectedRow())
        m_host.RemoteUpdate(DriftTable::shownTime(*row));
}

void FormDrift::cmdPrint_Click()
{
    // Asked before the printer is chosen; any answer but Yes prints without the header block.
    const bool withHeader =
        Platform::prompter().message(QStringLiteral("Include Header Info?"),
                                     Platform::MsgButtons::YesNo, Platform::MsgIcon::Question,
                                     QStringLiteral("Drift Scan Table Print")) ==
        Platform::MsgResult::Yes;
    QPrinter printer;
    if (!ToolPrinter::choosePrinter(printer, this))
        return;
    // Left empty, it makes printLines omit the block. When wanted, the values are fetched now, so
    // they are the host's current ones and not those of the generation.
    std::optional<DriftTable::HeaderValues> header;
    if (withHeader)
        header = m_host.headerValues();
    QString error;
    // The rows go out in the order now on screen.
    if (!ToolPrinter::printLines(printer, DriftTable::printLines(m_rows, header), &error))
        Platform::prompter().message(QStringLiteral("Error printing: ") + error);
}

void FormDrift::cmdSave_Click()
{
    const bool withHeader =
        Platform::prompter().message(QStringLiteral("Include Header Info?"),
                                     Platform::MsgButtons::YesNo, Platform::MsgIcon::Question,
                                     QStringLiteral("Drift Scan Table Save")) ==
        Platform::MsgResult::Yes;
    // The folder of the last successful save, or the program's folder when none is stored.
    const QString folder =
        Planning::setting(QStringLiteral("DriftSaveDir"), Platform::programFolder());
    QString path = Platform::prompter().saveFileName(
        QStringLiteral("Save Drift Scan Table as Text File"), folder,
        QStringLiteral("Text File (*.txt);;Any (*.*)"), DriftTable::proposedFileName(startTime()));
    // An empty path means the dialog was cancelled. The test comes before the extension is added,
    // while an empty name can still be recognised.
    if (path.isEmpty())
        return;
    path = Planning::withDefaultExtension(path, QStringLiteral("txt"));
    std::optional<DriftTable::HeaderValues> header;
    if (withHeader)
        header = m_host.headerValues();
    QString error;
    if (!TextTableFile::saveLines(path, DriftTable::saveLines(m_rows, header), &error)) {
        Platform::prompter().message(QStringLiteral("Error saving: ") + path +
                                     QStringLiteral("\r\n") + error);
        return;
    }
    // Reached only after a successful write, so a folder that failed is not proposed next time.
    Planning::saveSetting(QStringLiteral("DriftSaveDir"), QFileInfo(path).absolutePath());
}
