// SPDX-License-Identifier: MIT
// The request protocol on the wire.
#include <QtEndian>

#include <gtest/gtest.h>

#include "help/help_protocol.h"

namespace zelvora {
namespace {

// Checks that string lists encoded into length-prefixed frames come back unchanged, and that
// rectangles and window places survive being turned into text fields. The framing tests feed one
// byte buffer to take, which removes a complete frame from its front, leaves a partial one alone
// and reports a broken one as Malformed. The geometry tests go out and back through the field
// helpers, then try figures just past the limits.
TEST(HelpProtocol, FieldsSurviveTheWireWhateverTheyHold)
{
    const QList<QStringList> messages = {
        {"contents", "Zelvora.hlp"},
        {"contents", "two words.hlp"},
        {"command", "a\nquit b\n", "JumpID(\"\",\"\")"},
        {"context", "", "0"},
        {"contents", QString::fromUtf8("Z\xc3\xa9lvora \xe2\x80\x94 aide.hlp")},
        {"contents", QString(QChar(0)) + "x"},
    };
    // All frames share one buffer, so a take that removed a byte too many or too few would spoil
    // the next message.
    QByteArray wire;
    for (const QStringList& message : messages)
        wire += HelpProtocol::encode(message);
    for (const QStringList& expected : messages) {
        QStringList fields;
        ASSERT_EQ(HelpProtocol::take(wire, fields), HelpProtocol::Take::Frame);
        EXPECT_EQ(fields, expected);
    }
    EXPECT_TRUE(wire.isEmpty());
}

TEST(HelpProtocol, PartialMessageWaitsForTheRest)
{
    const QByteArray whole = HelpProtocol::encode({"contents", "Payout.hlp"});
    // Cuts 0 to 3 end inside the four-byte length itself, the later ones inside the fields.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        QByteArray part = whole.left(cut);
        QStringList fields;
        EXPECT_EQ(HelpProtocol::take(part, fields), HelpProtocol::Take::Incomplete) << cut;
        // The bytes must stay, since the rest of the message is appended to them later.
        EXPECT_EQ(part.size(), cut);
    }
}

QByteArray count(std::uint32_t n)
{
    // The explicit length keeps the zero bytes: count(5) is 00 00 00 05.
    char b[4];
    qToBigEndian(n, b);
    return QByteArray(b, 4);
}

TEST(HelpProtocol, BrokenMessagesAreRefused)
{
    struct Case {
        const char* what;
        QByteArray wire;
    };
    QByteArray tooMany;
    // The <= makes one field more than MaxFields, each of them well formed, so only their number
    // is wrong.
    for (int i = 0; i <= HelpProtocol::MaxFields; ++i)
        tooMany += count(1) + "x";
    // The first two hold a length and nothing after it, so they must be refused from that alone,
    // not waited for as Incomplete.
    const Case cases[] = {
        {"larger than any request", count(HelpProtocol::MaxFrameBytes + 1)},
        {"largest count there is", count(0xFFFFFFFFu)},
        {"field longer than the message", count(5) + count(100) + "x"},
        {"field count cut short", count(2) + QByteArray(2, '\0')},
        {"too many fields", count(static_cast<std::uint32_t>(tooMany.size())) + tooMany},
    };
    for (const Case& c : cases) {
        QByteArray wire = c.wire;
        QStringList fields;
        EXPECT_EQ(HelpProtocol::take(wire, fields), HelpProtocol::Take::Malformed) << c.what;
    }
}

TEST(HelpProtocol, RectanglesAreReadBackOnlyWhenEveryFigureIsSane)
{
    for (const QRect& rect :
         {QRect(0, 0, 1, 1), QRect(-1000000, 1000000, 100000, 100000), QRect(1250, 330, 670, 625)})
        EXPECT_EQ(HelpProtocol::rectFromField(HelpProtocol::rectField(rect)), rect);
    // 1000001 and 100001 are each one past the largest position and size accepted above;
    // 99999999999 does not fit in 32 bits.
    for (const char* field :
         {"", "1,2,3", "1,2,3,4,5", "a,2,3,4", "1,2,0,4", "1,2,3,-4", "1000001,0,1,1",
          "-2147483648,0,1,1", "0,0,100001,1", "0,0,99999999999,1", "1.5,2,3,4", "1,,3,4"})
        EXPECT_FALSE(HelpProtocol::rectFromField(QLatin1String(field))) << field;
}

// The game's place, with what it asks to keep clear in its order, survives the request; one
// figure out of reason and the whole place is refused.
TEST(HelpProtocol, APlaceIsReadBackWholeOrNotAtAll)
{
    const GameWindowPlace places[] = {
        {QRect(100, 80, 579, 422), QRect(103, 102, 573, 397), {}},
        {QRect(100, 80, 579, 422),
         QRect(103, 102, 573, 397),
         {QRect(100, 80, 579, 44), QRect(239, 124, 289, 257), QRect(100, 381, 180, 121)}},
    };
    for (const GameWindowPlace& place : places)
        EXPECT_EQ(HelpProtocol::placeFromFields(HelpProtocol::placeFields(place)), place);
    EXPECT_FALSE(HelpProtocol::placeFromFields({"100,80,579,422"}));
    // The third field is a rectangle to keep clear, and its zero size alone refuses the place.
    EXPECT_FALSE(HelpProtocol::placeFromFields({"100,80,579,422", "103,102,573,397", "0,0,0,0"}));
    EXPECT_FALSE(HelpProtocol::placeFromFields({"5000000,0,579,422", "103,102,573,397"}));
}

}  // namespace
}  // namespace zelvora
