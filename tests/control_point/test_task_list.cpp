// Task records, the server's list, the task file, the task panel and the network dialog.
#include "ControlPointTestSupport.h"

#include "control_point/Form1.h"
#include "control_point/FormNetwork.h"
#include "platform/Prompter.h"
#include "telescope/TaskFile.h"
#include "telescope/TaskRecord.h"

#include <QComboBox>
#include <QLineEdit>

using namespace CpTest;
namespace TR = Telescope::TaskRecord;

namespace {

// Checks how a task travels as one tab-separated line of text: parsed and formatted on its own,
// sent to a running control point by a client, kept in the server's list, written to and read from
// task files, and shown on the panel. The network tests build every task line with the same
// helper, so a reply can be compared with what was sent. The list keeps slot 0 for the immediate
// task, so its size is one more than the number of listed tasks. The client tests share a fixture
// that logs on and loads a telescope before the first command.
QString record(int index, const QString &type, const QString &pw = "pw",
               const QString &channels = "1\t2\t3\t4")
{
    // A non-negative index gets a leading space and a negative one does not, so 3 gives "ADDTASK:
    // 3" and -1 gives "ADDTASK:-1". The prefix is 8 characters long, which is why mid(8) elsewhere
    // leaves the bare record, starting at that space. The channels argument must carry its own
    // three tabs, or the field count is off.
    return "ADDTASK:" + QString(index < 0 ? "" : " ") + QString::number(index) + "\t" + type +
           "\tIMMEDIATE\t00:00:00\tDURATION\t01:00:00\t-1\t0\t0\t45\t180\tTrue\tFalse\t127.0.0.1"
           "\t3266\t" +
           pw + "\tprofile.tmf\tFalse\tFalse\tTrue\tAZEL\t" + channels + "\t";
}

// A control point with the telescope "Dish" loaded and one client logged on. The definition has to
// be written before the client names the telescope, and the constructor waits for the "NSBW: "
// line so that the replies to loading do not mix with those of a test.
struct LoadedControlPoint
{
    LoadedControlPoint()
    {
        client = cp.loggedOnClient();
        writeDefinition("Dish", fakeDefinition());
        const int from = client->lines.size();
        client->send("TELESCOPENAME:Dish");
        EXPECT_GE(client->waitFor("TELESCOPENAME:Dish", 15000, from), 0);
        EXPECT_GE(client->waitForPrefix("NSBW: ", 5000, from), 0);
    }
    // Sends lines, then a marker query, and returns what came back before the marker.
    QStringList exchange(const QStringList &lines)
    {
        // The position is taken before sending, so an identical marker from an earlier exchange
        // cannot match.
        const int from = client->lines.size();
        for (const QString &l : lines)
            client->send(l);
        // The answer to this query has a space after the colon, unlike the line that reports
        // loading. Commands are answered in order, so whatever precedes the marker belongs to the
        // lines sent; an empty result means they drew no reply.
        client->send("TELESCOPENAME?");
        const int marker = client->waitFor("TELESCOPENAME: Dish", 5000, from);
        EXPECT_GE(marker, 0);
        return client->lines.mid(from, marker - from);
    }
    // Declared before the client, so the client is destroyed first, while the control point still
    // exists.
    ControlPointUnderTest cp;
    std::unique_ptr<Client> client;
};

} // namespace

TEST(TaskRecord, FormatAndParse)
{
    Telescope::clsRotatorTask t;
    t.TaskType = "AZEL";
    t.StartType = "IMMEDIATE";
    t.setStartVal(Telescope::TaskValue("00:00:00"));
    t.StopType = "DURATION";
    t.StopVal = Telescope::TaskValue("01:00:00");
    t.Pnum = -1;
    t.EL = 45;
    t.AZ = 180;
    t.NoWait = true;
    t.TrendmillIP = "10.0.0.9";
    t.TrendmillPort = 3266;
    t.TrendmillPW = "pw";
    t.TrendmillProfile = "p.tmf";
    t.TrendmillStop = true;
    t.ObjectName = "AZEL";
    t.setTrendmillRAChannel(1);
    t.setTrendmillDECChannel(2);
    t.setTrendmillAZChannel(3);
    t.setTrendmillELChannel(4);
    const QString line = TR::format("ADDTASK:", 3, t);
    EXPECT_EQ(line,
              "ADDTASK: 3\tAZEL\tIMMEDIATE\t00:00:00\tDURATION\t01:00:00\t-1\t0\t0\t45\t180\t"
              "True\tFalse\t10.0.0.9\t3266\tpw\tp.tmf\tFalse\tFalse\tTrue\tAZEL\t1\t2\t3\t4\t");
    const TR::Parsed back = TR::parse(line.mid(8));
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.index, 3);
    EXPECT_EQ(TR::format("ADDTASK:", back.index, back.task), line);
    // Counting from 0 with the index as field 0, the password is field 15; its two characters
    // become two asterisks.
    EXPECT_EQ(TR::maskPassword(line).section('\t', 15, 15), "**");

    // Any field that does not convert, or a field count that is off, refuses it whole.
    QStringList bad = {line.mid(8).replace("\tTrue\tFalse\t10", "\tyes\tFalse\t10"),
                       line.mid(8).replace("\t-1\t", "\t40000\t"),
                       line.mid(8).replace("\tAZEL\t1", "\tAZ\tEL\t1"),
                       line.mid(8).section('\t', 0, 10)};
    for (const QString &b : bad)
        EXPECT_FALSE(TR::parse(b).ok) << b.toStdString();

    // A sender never writes a field that would break the record.
    t.ObjectName = "M31\tAndromeda";
    EXPECT_FALSE(TR::canEncode(t));
}

TEST(TaskList, AddTaskAndTaskListRoundTripByteForByte)
{
    LoadedControlPoint l;
    const QStringList sent = {record(1, "AZEL"), record(2, "RADEC", "secret", "\t\t\t"),
                              record(3, "TRACK", "", "0\t8\t0\t5")};
    EXPECT_EQ(l.exchange(sent), QStringList());
    // Dropping the bytes received so far lets the comparison below start at the first byte of the
    // TASKLIST? reply.
    l.client->raw.clear();
    EXPECT_GE(l.exchange({"TASKLIST?"}).size(), 3);
    QByteArray expected;
    for (const QString &s : sent)
        expected += "TASK:" + s.mid(8).toLatin1() + "\r\n";
    EXPECT_TRUE(l.client->raw.startsWith(expected)) << l.client->raw.toStdString();
    // Three tasks and slot 0.
    EXPECT_EQ(l.cp.core.Tasks.size(), 4u);
    EXPECT_EQ(l.cp.core.panel().LBLtaskNum, "3");

    // Refused: holes, sizes, negative indices, bad fields; nothing changes.
    const QStringList refused =
        l.exchange({record(9, "AZEL"), record(100000000, "AZEL"), record(-1, "AZEL"),
                    record(2, "AZEL").replace("\tTrue\tFalse\t127", "\tmaybe\tFalse\t127"),
                    record(2, "AZEL").replace("\t-1\t", "\t-1\tx\t")});
    EXPECT_EQ(refused.size(), 5);
    for (const QString &r : refused)
        EXPECT_TRUE(r.startsWith("MSG:Task record refused: ")) << r.toStdString();
    EXPECT_EQ(l.cp.core.Tasks.size(), 4u);
    EXPECT_EQ(l.cp.core.Tasks[2]->TaskType, "RADEC");

    // A channel the task class refuses keeps what the task had.
    l.exchange({record(3, "TRACK", "", "9\t8\t0\t5")});
    // RA channel 9 is refused and the 0 from the first record stays, while the rest of the record
    // is accepted without a message.
    EXPECT_EQ(l.cp.core.Tasks[3]->TrendmillRAChannel().toNumber(), 0.0);
    EXPECT_EQ(l.cp.core.Tasks[3]->TrendmillDECChannel().toNumber(), 8.0);

    // Index 0 is stored in the immediate slot.
    l.exchange({record(0, "AZEL")});
    EXPECT_EQ(l.cp.core.Tasks[0]->TaskType, "AZEL");
    EXPECT_EQ(l.cp.core.taskCount(), 4);

    // The panel shows the task; the password only masked.
    l.cp.core.FillTaskBoxes(2);
    // A reference, so the checks after the second FillTaskBoxes see the new contents.
    const ControlPoint::Panel &p = l.cp.core.panel();
    EXPECT_EQ(p.ComboTypeIndex, 1);
    EXPECT_EQ(p.ComboStartTypeIndex, 4);
    EXPECT_EQ(p.ComboStopTypeIndex, 0);
    EXPECT_EQ(p.txtStopVal, "01:00:00");
    EXPECT_EQ(p.TxtManualAZ, "180.00");
    EXPECT_EQ(p.txtTMport, " 3266");
    EXPECT_EQ(p.txtTMPW, "******");
    // Task 2 was sent with empty channels, so the caption has no channel number and the box is
    // unticked; task 1 has RA channel 1 and shows both.
    EXPECT_EQ(p.chkRACaption, "Send RA");
    EXPECT_FALSE(p.chkRA);
    EXPECT_EQ(p.LBLS, "Tasks loaded =  3");
    l.cp.core.FillTaskBoxes(1);
    EXPECT_EQ(p.chkRACaption, "Send RA CH 1");
    EXPECT_TRUE(p.chkRA);

    // CLEARTASKS: empties the list, the immediate slot too.
    l.exchange({"CLEARTASKS:"});
    // Slot 0 itself remains, so an empty list has size 1.
    EXPECT_EQ(l.cp.core.Tasks.size(), 1u);
    EXPECT_EQ(l.exchange({"TASKLIST?"}), QStringList{"NUMTASKS:0"});
}

TEST(TaskList, TaskFilesBetweenBothPrograms)
{
    LoadedControlPoint l;
    l.exchange({record(1, "AZEL"), record(2, "DRIFT", "secret")});
    // The whole part is the day and .5 is noon; the save prompt below offers that day as 230315.
    l.cp.core.Tasks[1]->StartTime = 45000.5; // 2023-03-15
    const QString folder = Platform::programPath("ObservationTasks");
    {
        Platform::ScriptedPrompter prompts;
        // The answer is queued before SaveTasks asks. It has no extension, and the closing message
        // shows that .tsk was added.
        prompts.answer(folder + "/saved");
        l.cp.core.SaveTasks();
        ASSERT_EQ(prompts.asked.size(), 2u);
        EXPECT_EQ(prompts.asked[0].extra, "230315");
        EXPECT_EQ(prompts.messages().last(), folder + "/saved.tsk Saved.");
    }
    // The main program's reader takes the control point's file.
    const Telescope::TaskFile::ReadResult read = Telescope::TaskFile::read(folder + "/saved.tsk");
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    ASSERT_EQ(read.tasks.size(), 2u);
    // The list read from a file has no immediate slot, so its element 1 is the server's task 2.
    EXPECT_EQ(read.tasks[1].TaskType, "DRIFT");
    EXPECT_EQ(read.tasks[1].TrendmillPW, "secret");

    // A file the main program wrote loads back by its bare name, and is reported.
    std::vector<Telescope::clsRotatorTask> list = read.tasks;
    list[0].ObjectName = "Cas A";
    QString error;
    ASSERT_TRUE(Telescope::TaskFile::save(folder + "/main.tsk", list,
                                          Telescope::TaskFile::Writer::MainProgram, &error));
    QStringList reply = l.exchange({"TASKLISTFILE:main.tsk"});
    // One line announcing the file, then one for each of its two tasks.
    ASSERT_EQ(reply.size(), 3);
    EXPECT_EQ(reply[0], "NEWTASKSLOADED: main.tsk");
    EXPECT_TRUE(reply[1].startsWith("TASK: 1\tAZEL\t"));
    EXPECT_TRUE(reply[1].contains("\tCas A\t"));
    EXPECT_EQ(l.cp.core.Tasks.size(), 3u);

    // A damaged file says why and keeps the list; a name outside the folder is not found.
    QFile damaged(folder + "/damaged.tsk");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("TASK=1\r\nTYPE=AZEL\r\nNOWAIT=perhaps\r\nENDTASK\r\n");
    damaged.close();
    {
        Platform::ScriptedPrompter prompts;
        // The reason appears in a prompt at the control point; the client gets no reply.
        EXPECT_EQ(l.exchange({"TASKLISTFILE:damaged.tsk"}), QStringList());
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(prompts.messages().first().startsWith("There was an error loading: "));
    }
    EXPECT_EQ(l.cp.core.Tasks.size(), 3u);
    EXPECT_EQ(l.cp.core.Tasks[1]->ObjectName, "Cas A");
    // This path leads back to a file that exists, so the refusal rests on the form of the name.
    EXPECT_EQ(l.exchange({"TASKLISTFILE:../ObservationTasks/main.tsk"}),
              QStringList{"Task file: ../ObservationTasks/main.tsk not found."});
}

TEST(TaskList, PanelFollowsTheTaskType)
{
    ControlPointUnderTest cp;
    ControlPoint::Form1 window(cp.core);
    window.refresh();
    // Takes the first combo box found in the window, so the type box must stay first.
    auto *type = window.findChild<QComboBox *>();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->count(), 10);
    EXPECT_EQ(type->currentText(), "AZEL");
    EXPECT_FALSE(cp.core.panel().ComboPlanetNumEnabled);
    cp.core.ComboType_Click(2); // "DRIFT": the object box stays as it was
    window.refresh();
    EXPECT_EQ(type->currentText(), "DRIFT");
    EXPECT_FALSE(cp.core.panel().ComboPlanetNumEnabled);
}

TEST(TaskList, NetworkDialogRebinds)
{
    ControlPointUnderTest cp;
    auto old = cp.loggedOnClient();
    const int newPort = freePort();
    ControlPoint::FormNetwork dialog(cp.core);
    // Only the leading digits count: the dialog accepts the text, and the stored setting is the
    // number without "abc".
    dialog.txtListenPort->setText(QString::number(newPort) + "abc");
    dialog.txtPW->setText("NewPw");
    dialog.cmdOK_Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Changing the port drops clients of the old one; they must log on again at the new port with
    // the new password.
    EXPECT_TRUE(old->waitForDisconnect());
    Client fresh(newPort);
    ASSERT_TRUE(fresh.connected());
    EXPECT_TRUE(fresh.logOn("NewPw"));
    EXPECT_EQ(Platform::GetSetting(kApp, kSection, "ListenPort"), QString::number(newPort));

    // A port in use is reported, and a port out of range refused before anything changes.
    QTcpServer taken;
    // Port 0 lets the system pick a free port, which this server then holds until the test ends.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    Platform::ScriptedPrompter prompts;
    ControlPoint::FormNetwork again(cp.core);
    again.txtListenPort->setText("70000");
    again.cmdOK_Click();
    EXPECT_NE(again.result(), QDialog::Accepted);
    again.txtListenPort->setText(QString::number(taken.serverPort()));
    again.cmdOK_Click();
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages()[0].contains("1 to 65535"));
    EXPECT_TRUE(prompts.messages()[1].startsWith("Could not listen on 127.0.0.1 port"));
    EXPECT_EQ(cp.core.panel().LBLS, prompts.messages()[1]);
}
