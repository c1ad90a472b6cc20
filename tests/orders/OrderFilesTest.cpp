// Byte-exact order files for the sample shop's orders, delivered through the
// whole road (pick-up, reader, dispatcher, writer), against golden files.
#include "orders/ShopFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ShopFixture;
using testing::readFileBytes;

QByteArray golden(const QString& name)
{
    return readFileBytes(QStringLiteral(QUORVEL_TEST_DATA "/orders/") + name);
}

void expectFile(const QString& path, const QString& goldenName)
{
    const QByteArray actual = readFileBytes(path);
    if (qEnvironmentVariableIsSet("QUORVEL_WRITE_GOLDEN")) {
        QFile out(QStringLiteral(QUORVEL_TEST_DATA "/orders/") + goldenName);
        out.open(QIODevice::WriteOnly);
        out.write(actual);
    }
    EXPECT_EQ(actual, golden(goldenName)) << "file " << path.toStdString() << " differs from " << goldenName.toStdString();
}

TEST(OrderFiles, PulseOrderLayout)
{
    ShopFixture f(QStringLiteral("files_pulse"));
    ASSERT_TRUE(f.web.ready());
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    expectFile(f.orderFolder() + QStringLiteral("/1001.csv"), QStringLiteral("pulse_order_1001.csv"));
    expectFile(f.orderFolder() + QStringLiteral("/1002.csv"), QStringLiteral("pulse_order_1002.csv"));
}

TEST(OrderFiles, PulseInterfaceLayout)
{
    ShopFixture f(QStringLiteral("files_interface"));
    ASSERT_TRUE(f.web.ready());
    f.p.settings.chkUseOpipsInterface = QStringLiteral("1");
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.orderFiles(), (QStringList{QStringLiteral("S1_1001.csv"), QStringLiteral("S1_1002.csv")}));
    expectFile(f.orderFolder() + QStringLiteral("/S1_1001.csv"), QStringLiteral("pulse_interface_1001.csv"));
    expectFile(f.orderFolder() + QStringLiteral("/S1_1002.csv"), QStringLiteral("pulse_interface_1002.csv"));
}

TEST(OrderFiles, SpicerLinkAfterPulse)
{
    ShopFixture f(QStringLiteral("files_spicer"));
    ASSERT_TRUE(f.web.ready());
    f.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    expectFile(f.p.settings.txtSpicersURL + QStringLiteral("/ORIMPORT.001"), QStringLiteral("spicerlink_1001.txt"));
    expectFile(f.p.settings.txtSpicersURL + QStringLiteral("/ORIMPORT.002"), QStringLiteral("spicerlink_1002.txt"));
    EXPECT_EQ(readFileBytes(f.orderFolder() + QStringLiteral("/SpicerLink/ORIMPORT.001")),
              golden(QStringLiteral("spicerlink_1001.txt")));
}

} // namespace
} // namespace quorvel
