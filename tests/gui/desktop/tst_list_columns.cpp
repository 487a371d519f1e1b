// List columns that fit their names: the window's widths as the least, wider for a longer name, and a
// name the list cannot show whole (its column runs past the list's edge) whole in its tool tip.
#include "common/ui/listcolumns.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

class TestListColumns : public QObject
{
    Q_OBJECT
private slots:
    void fit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("wider");    // the first column widened beyond its least width
        QTest::addColumn<bool>("nameTip");  // the name has a tool tip
        QTest::addColumn<bool>("descrTip"); // the description has one
        QTest::newRow("short names") << "ann"
                                     << "Accounts" << false << false << false;
        QTest::newRow("long login") << "margaret.featherstonehaugh.and.company"
                                    << "Accounts" << true << false << true;
        QTest::newRow("long description")
            << "ann"
            << "Accounts payable and receivable, second floor, room 212" << false << false << true;
    }
    void fit()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(bool, wider);
        QFETCH(bool, nameTip);
        QFETCH(bool, descrTip);
        QTreeWidget list;
        list.setColumnCount(2);
        list.setHeaderLabels({QStringLiteral("Login"), QStringLiteral("Name")});
        list.resize(300, 200);
        new QTreeWidgetItem(&list, {QStringLiteral("bob"), QStringLiteral("Sales")});
        auto* item = new QTreeWidgetItem(&list, {name, description});
        ListColumns::fit(&list, {100, 150});
        QCOMPARE(list.columnWidth(0) > 100, wider);
        QVERIFY(list.columnWidth(0) >= list.fontMetrics().horizontalAdvance(name));
        QVERIFY(list.columnWidth(1) >= 150);
        QCOMPARE(item->toolTip(0), nameTip ? name : QString());
        QCOMPARE(item->toolTip(1), descrTip ? description : QString());
        QCOMPARE(list.topLevelItem(0)->toolTip(0), QString()); // a short name fits
    }
};

QTEST_MAIN(TestListColumns)
#include "tst_list_columns.moc"
