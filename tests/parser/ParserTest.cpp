/*
 * Describes small table layouts in code, loads them into a database and checks what the parser
 * makes of short payloads. A Layout is a tree of sPart values; AppendRows flattens it into struct
 * rows, Describe loads them together with fixed entities and enums, and Walk parses a payload and
 * returns its fields as one line of text. The tests cover decoding, strings, arrays, conditions,
 * pads and byte order, and then counts and sizes large enough to overflow or to loop almost for
 * ever.
 */
#include "DataParser.h"
#include "PacketWriter.h"
#include "TestTables.h"

#include <gtest/gtest.h>

namespace
{
// Field ids of the tables that the layouts below are written against.
enum : unsigned
{
    A = 1,
    B,
    X,
    Nibble,
    Signed,
    Long,
    // Id 7 has no row in kFields, hence the jump.
    Word = 8,
    Text,
    WideText,
    Utf8,
    Terminated,
    Low
};
// A row holds id, name, size in bits, class, type and a flag for hexadecimal text. Size 0 is for
// strings that run to their terminator.
const std::string kFields =
    "1^'a'^8^0^2^0\n2^'b'^8^0^2^0\n3^'x'^8^0^2^0\n4^'nibble'^4^0^2^0\n5^'signed'^8^0^1^0\n"
    "6^'long'^64^0^7^0\n8^'word'^16^0^4^0\n9^'text'^8^0^9^0\n"
    "10^'wide'^16^0^10^0\n11^'utf8'^8^0^15^0\n12^'z'^0^0^11^0\n13^'low'^64^0^7^0";

using Kind = eDB2FragmentKind;
using enum eDB2ModifierType;

// One row of the struct table. With and At return changed copies, so calls can be chained and a
// part can be used again in another layout.
struct sPart
{
    // Implicit, so that a layout can list bare field ids.
    sPart(unsigned fieldId) : sPart(Kind::Field, fieldId) {}
    sPart(Kind partKind, unsigned partReference) : kind(partKind), reference(partReference) {}

    sPart With(eDB2ModifierType type, const char* text) const
    {
        sPart part = *this;
        part.modifier = type;
        part.specifier = text;
        return part;
    }
    sPart At(int bitOffset) const
    {
        sPart part = *this;
        part.offset = bitOffset;
        return part;
    }

    Kind kind;
    unsigned reference;
    const char* name = "";
    // -1 lets the part follow the one before it; other values count bits from the start of its
    // struct.
    int offset = -1;
    eDB2ModifierType modifier = None;
    const char* specifier = "";
    std::vector<sPart> children;
};
using Layout = std::vector<sPart>;

sPart Struct(Layout children, const char* name = "")
{
    // The reference stays 0 here, because AppendRows hands out the struct's id.
    sPart part(Kind::Struct, 0);
    part.name = name;
    part.children = std::move(children);
    return part;
}

sPart Marker(Kind kind)
{
    return {kind, 0};
}

// Numbers the structs depth first, with the outer one before its children, and returns the id for
// the parent's row to refer to. Starting from a lastId of 0, the outermost struct gets 1, and the
// part index starts at 0 in each struct.
unsigned AppendRows(const Layout& layout, std::string& rows, unsigned& lastId)
{
    const unsigned id = ++lastId;
    unsigned index = 0;
    for (const sPart& part : layout)
    {
        const unsigned reference =
            part.kind == Kind::Struct ? AppendRows(part.children, rows, lastId) : part.reference;
        rows += ToNarrow(Format(L"%u^%u^%d^%u^'%hs'^%d^%d^'%hs'\n", id, index++, part.kind, reference,
                                part.name, part.offset, part.modifier, part.specifier),
                         CP_ACP);
    }
    return id;
}

sProtocolBuffer Frame(const Bytes& packet)
{
    return sProtocolBuffer(MakeSharedBuffer(packet, SBT_RECEIVED));
}

struct Parser : testing::Test
{
    void Describe(const Layout& layout, const std::string& fields = kFields)
    {
        sTables tables{.fields = fields,
                       .entities = "1^1^'E'^1\n1^2^'Bare'^-1\n4^277^'Handoff'^1\n4^5^'Other'^1",
                       .enums = "1^'Colour'^-1^0",
                       .enumEntries = "1^-2^'red'"};
        // Must start at 0, since the entities above refer to struct 1 as the top of the layout.
        unsigned lastId = 0;
        AppendRows(layout, tables.structs, lastId);
        // A failed ASSERT leaves only this function, so the calling test goes on with whatever was
        // loaded.
        ASSERT_TRUE(tables.LoadInto(database));
    }

    // "name=text " for each field, and "!" when the walk failed.
    std::string Walk(const Layout& layout, const Bytes& payload)
    {
        Describe(layout);
        // The leading 1 is the command code that selects entity E; the layout describes only what
        // follows it.
        cDataParser parser(database, Frame(Joined({{1}, payload})));
        const bool walked = parser.Parse(true, true);
        std::wstring summary;
        for (const sParsedField& field : parser.GetFields())
            summary += field.name + L'=' + field.text + L' ';
        return ToNarrow(summary, CP_UTF8) + (walked ? "" : "!");
    }

    cCoreDatabase database;
};

TEST_F(Parser, DecodesAndFormatsEveryType)
{
    const Bytes ones(8, 0xFF);
    // Signed values are extended to the next whole integer size: four bits 0xA become 0xFA and
    // read as -6, and twenty set bits become 0xFFFFFFFF. With class 2 the extended value -2 is
    // looked up in the enum and stays "red" even in hexadecimal.
    const struct
    {
        const char* sizeClassType;
        Bytes payload;
        uint64_t value;
        const wchar_t *plain, *hex;
        // Empty for floating-point types and for an unsigned value too large for int64_t.
        std::optional<int64_t> integer;
    } cases[] = {
        {"3^0^0", {5}, 1, L"1", L"0x01", 1},
        {"4^0^1", {0xA}, 0xFA, L"-6", L"0xFA", -6},
        {"8^0^2", ones, 0xFF, L"255", L"0xFF", 255},
        {"9^0^3", ones, 0xFFFF, L"-1", L"0xFFFF", -1},
        {"16^0^4", ones, 0xFFFF, L"65535", L"0xFFFF", 65535},
        {"20^0^5", ones, 0xFFFFFFFF, L"-1", L"0xFFFFFFFF", -1},
        {"32^0^6", ones, 0xFFFFFFFF, L"4294967295", L"0xFFFFFFFF", 0xFFFFFFFF},
        {"40^0^7", ones, UINT64_MAX, L"-1", L"0xFFFFFFFFFFFFFFFF", -1},
        {"40^0^8", ones, 0xFFFFFFFFFF, L"1099511627775", L"0x000000FFFFFFFFFF", 0xFFFFFFFFFF},
        {"64^0^8", ones, UINT64_MAX, L"18446744073709551615", L"0xFFFFFFFFFFFFFFFF", {}},
        {"32^0^13", cPacketWriter().U32(0x3FC00000), 0x3FC00000, L"1.500000", L"0x3FC00000", {}},
        {"64^0^14", cPacketWriter().U64(1ull << 62), 1ull << 62, L"2.000000", L"0x4000000000000000", {}},
        {"4^2^1", {0xE}, 0xFFFFFFFE, L"red", L"red", -2},
        {"4^1^1", {0xE}, 14, L"14", L"0xE", 14},
    };
    for (const auto& expected : cases)
    {
        for (const bool hex : {false, true})
        {
            SCOPED_TRACE(expected.sizeClassType);
            Describe({A}, std::string("1^'a'^") + expected.sizeClassType + (hex ? "^1" : "^0"));
            cDataParser parser(database, Frame(Joined({{1}, expected.payload})));
            ASSERT_TRUE(parser.Parse(true, false));
            const sParsedField& field = parser.GetFields().at(0);
            EXPECT_EQ(field.value, expected.value);
            EXPECT_EQ(field.text, hex ? expected.hex : expected.plain);
            EXPECT_EQ(field.GetInteger(), expected.integer);
            // Names were not asked for, so the field has none although its row does.
            EXPECT_EQ(field.name, L"");
        }
    }
}

TEST_F(Parser, ReadsStringsOfEveryEncodingEvenWithTextOff)
{
    const struct
    {
        const char* sizeClassType;
        Bytes payload;
        const wchar_t* text; // null when it does not decode
        // Bits consumed, terminator included. A string of fixed size uses its whole size even when
        // the text ends sooner, while a terminated wide string leaves a single odd byte at the end
        // unread.
        uint32_t bits;
    } cases[] = {
        {"32^0^9", {'A', 0x96, 0, 'C'}, L"A\u2013", 32},
        {"32^0^9", {'A', 'B', 'C'}, nullptr, 0},
        {"48^0^10", {0x13, 0x20, 0, 0, 'C', 0}, L"\u2013", 48},
        {"0^0^11", {'A', 'B', 0, 'C'}, L"AB", 24},
        {"0^0^11", {'A', 'B'}, L"AB", 16},
        {"0^0^12", {'A', 0, 0, 1, 0, 0, 'C', 0}, L"A\u0100", 48},
        {"0^0^12", {'A', 0, 'B'}, L"A", 16},
        {"40^0^15", {0xE2, 0x80, 0x93, 0, 'C'}, L"\u2013", 40},
        {"0^0^16", {'A', 0xFF, 0, 'C'}, L"A\uFFFD", 24},
        {"0^0^16", {'A', 'B'}, nullptr, 0},
        {"9^0^0", {1, 1}, nullptr, 0},
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE(expected.sizeClassType);
        Describe({A}, std::string("1^'a'^") + expected.sizeClassType + "^0");
        cDataParser parser(database, Frame(Joined({{1}, expected.payload})));
        ASSERT_EQ(parser.Parse(false, false), expected.text != nullptr);
        if (expected.text)
        {
            EXPECT_EQ(parser.GetFields().at(0).text, expected.text);
            EXPECT_EQ(parser.GetFields().at(0).field.size, expected.bits);
            EXPECT_EQ(parser.GetReader().position, expected.bits);
        }
    }
}

TEST_F(Parser, TakesStringLengthsFromEarlierFields)
{
    // Field 5 holds the length in the given unit, and X behind the string shows where it stopped.
    const auto sized = [](unsigned field, eDB2ModifierType unit) {
        return Layout{Signed, sPart(field).With(unit, "5"), X};
    };
    EXPECT_EQ(Walk(sized(Text, StringBits), {16, 'h', 'i', 9}), "signed=16 text=hi x=9 ");
    EXPECT_EQ(Walk(sized(Utf8, StringBytes), {2, 'h', 'i', 9}), "signed=2 utf8=hi x=9 ");
    EXPECT_EQ(Walk(sized(WideText, StringCharacters), {1, 'h', 0, 9}), "signed=1 wide=h x=9 ");
    // A length of zero leaves out the string's field altogether.
    EXPECT_EQ(Walk(sized(Utf8, StringBytes), {0, 9}), "signed=0 x=9 ");
    // 24 bits are one and a half wide characters.
    EXPECT_EQ(Walk(sized(WideText, StringBits), {24, 'h', 0, 9, 9}), "signed=24 !");
    EXPECT_EQ(Walk(sized(Text, StringBytes), {0xFF, 'h'}), "signed=-1 !");
    // 2^29 + 1 bytes are 2^32 + 8 bits, which in 32 bits would wrap to 8 and read the one "h" as a
    // good string.
    EXPECT_EQ(Walk({Long, sPart(Text).With(StringBytes, "6")}, cPacketWriter().U64((1 << 29) + 1).U8('h')),
              "long=536870913 !");
}

TEST_F(Parser, RepeatsAndNamesArrayElements)
{
    // The index belongs to the part that repeats, so it follows "out" and not the names inside it.
    // Counts may be written in hexadecimal.
    EXPECT_EQ(Walk({Struct({Struct({X}, "in"), Struct({A})}, "out").With(FixedArray, "0x2")}, {1, 2, 3, 4}),
              "out[0].in.x=1 out[0].a=2 out[1].in.x=3 out[1].a=4 ");

    const Layout counted = {Signed, sPart(X).With(FieldArray, "5"), A};
    EXPECT_EQ(Walk(counted, {0, 7}), "signed=0 a=7 ");
    EXPECT_EQ(Walk(counted, {0xFF, 7}), "signed=-1 !");
    // Elements read before the payload ran out are kept, though the walk fails.
    EXPECT_EQ(Walk(counted, {100, 7, 8}), "signed=100 x[0]=7 x[1]=8 !");

    // Both ends are included and the names carry the real indices, so 3 to 4 gives x[3] and x[4].
    // A range that runs backwards fails.
    const Layout ranged = {A, B, sPart(X).With(RangeArray, "1 2")};
    EXPECT_EQ(Walk(ranged, {3, 4, 7, 8}), "a=3 b=4 x[3]=7 x[4]=8 ");
    EXPECT_EQ(Walk(ranged, {4, 3, 7, 8}), "a=4 b=3 !");

    // With f, the right operand is a field too: 3 / 2 gives one element, and a divisor of 0 fails
    // the walk. Without it the 4 below is a plain number, and 3 - 4 gives a negative count.
    EXPECT_EQ(Walk({A, B, sPart(X).With(ExpressionArray, "1 f/ 2")}, {3, 2, 7}), "a=3 b=2 x[0]=7 ");
    EXPECT_EQ(Walk({A, B, sPart(X).With(ExpressionArray, "1 f/ 2")}, {3, 0, 7}), "a=3 b=0 !");
    EXPECT_EQ(Walk({A, sPart(X).With(ExpressionArray, "1 - 4")}, {3, 7}), "a=3 !");
}

TEST_F(Parser, PassesOverAFragmentWhoseConditionIsFalseOrHasNoValue)
{
    // The offset of a part that is passed over must not apply, or X would not be read from the
    // second byte. In the first walk b is absent, so the condition on word has no value and counts
    // as false.
    const Layout layout = {A, sPart(B).With(Optional, "1 > 0").At(16), sPart(Word).With(Optional, "1 f= 2"),
                           X};
    EXPECT_EQ(Walk(layout, {0, 7}), "a=0 x=7 ");
    EXPECT_EQ(Walk(layout, {1, 0, 1, 2, 0, 7}), "a=1 b=1 word=2 x=7 ");
    // An absent field is forgiven in a condition but not in a count.
    EXPECT_EQ(Walk({A, sPart(B).With(Optional, "1 > 0"), sPart(X).With(FieldArray, "2")}, {0, 7}), "a=0 !");
}

TEST_F(Parser, PadsFromTheStartOfTheStructAndOnlyForwards)
{
    const Bytes counting = {3, 0x21, 2, 3, 4, 5};
    // The struct starts at bit 8, so padding it to 24 bits leads to bit 32, the byte with 4.
    EXPECT_EQ(Walk({X, Struct({A, {Kind::FixedPad, 24}}), B}, counting), "x=3 a=33 b=4 ");
    // Word has already passed bit 8, so the pad does nothing.
    EXPECT_EQ(Walk({Word, {Kind::FixedPad, 8}, B}, counting), "word=8451 b=2 ");
    EXPECT_EQ(Walk({A, {Kind::PadBytesByField, A}, B}, counting), "a=3 b=3 ");
    EXPECT_EQ(Walk({A, {Kind::PadBitsByField, A}, B}, {16, 1, 2}), "a=16 b=2 ");
    // Alignment counts from the struct's start at bit 4, so the next nibble comes from bit 12 and
    // not from bit 8.
    EXPECT_EQ(Walk({Nibble, Struct({Nibble, Marker(Kind::Align), Nibble})}, counting),
              "nibble=3 nibble=0 nibble=2 ");
    // An explicit offset may go back where a pad may not: a reads the first byte again.
    EXPECT_EQ(Walk({Word, sPart(A).At(0), {Kind::FixedPad, 8}, B}, counting), "word=8451 a=3 b=33 ");
}

TEST_F(Parser, AnAbsurdPadLeadsToTheEndAndNotBackIntoThePayload)
{
    // Sizes in bytes whose bit counts, or end positions, wrap in 32 or 64 bits: 0x20000000 * 8 is
    // 2^32 and 2^61 * 8 is 2^64. With the struct starting at bit 8, 0x1FFFFFFF bytes also end at
    // 2^32. X must then fail instead of finding a byte.
    for (const uint64_t size : {0x1FFFFFFFull, 0x20000000ull, 0x20000008ull, 1ull << 61, ~0ull})
    {
        const std::string walk = Walk({A, Struct({Long, {Kind::PadBytesByField, Long}}), X},
                                      cPacketWriter().U8(1).U64(size).U8(2));
        EXPECT_EQ(walk, "a=1 long=" + std::to_string(static_cast<int64_t>(size)) + " !");
    }
}

TEST_F(Parser, SwitchesByteOrderForAStructAtByteBoundariesOnly)
{
    const sPart big = Marker(Kind::BigEndian);
    // The nested struct inherits big-endian, the next one switches to little-endian for itself
    // alone, and each order returns when its struct ends.
    EXPECT_EQ(Walk({Struct({big, Struct({Word}), Struct({Marker(Kind::LittleEndian), Word}), Word}), Word},
                   {1, 0, 1, 0, 1, 0, 1, 0}),
              "word=256 word=1 word=256 word=1 ");
    // Here the switch fails at bit 4 on entering the struct; below, it fails at bit 4 on leaving
    // it, before A is read.
    EXPECT_EQ(Walk({Nibble, Struct({big, A})}, {0x12, 0}), "nibble=2 !");
    EXPECT_EQ(Walk({Struct({big, Nibble}), A}, {0x12, 0}), "nibble=1 !");
}

TEST_F(Parser, AHugeCountOfElementsThatUseNoBitsEndsSoon)
{
    const auto hugely = [](const sPart& part) { return part.With(FieldArray, "6"); };
    const Bytes payload = cPacketWriter().U64(INT64_MAX).U8(7);
    const sPart absent = sPart(A).With(Optional, "6 = 0");
    // Two nested loops of 2^63 - 1 empty elements must end at once, and X must still be read from
    // the right place.
    EXPECT_EQ(Walk({Long, hugely(Struct({hugely(Struct({absent}))})), X}, payload),
              "long=9223372036854775807 x=7 ");

    const sPart rewind = Marker(Kind::Align).At(0);
    // Unlike the absent field above, these elements can produce fields without moving on, by
    // reading an empty string at the end or by going back to the struct's start. They must fail
    // before the field list grows large.
    for (const sPart& endless : {sPart(Terminated), Struct({A, rewind}), Struct({hugely(Terminated)})})
    {
        Describe({Long, hugely(endless)});
        cDataParser parser(database, Frame(Joined({{1}, payload})));
        EXPECT_FALSE(parser.Parse(false, false));
        EXPECT_LT(parser.GetFields().size(), 2000u);
    }
}

TEST_F(Parser, AnIndexRangeWhoseCountOverflowsFails)
{
    // From INT64_MIN the count is 2^64, which wraps to 0; from 0 it is 2^63, one more than int64_t
    // holds.
    for (const int64_t first : {INT64_MIN, int64_t{0}})
    {
        const std::string walk = Walk({Low, Long, sPart(X).With(RangeArray, "13 6")},
                                      cPacketWriter().U64(static_cast<uint64_t>(first)).U64(INT64_MAX).U8(1));
        EXPECT_TRUE(walk.ends_with("long=9223372036854775807 !")) << walk;
    }
}

TEST_F(Parser, BracketsStructsAndArraysEvenWhenAnElementFails)
{
    // Records the hooks as text, so that their order and nesting can be compared in one go.
    struct cTracer : cDataParser
    {
        using cDataParser::cDataParser;
        void BeginArray(const sDB2Fragment&, int64_t count) override { trace += Format(L"[%I64d ", count); }
        void EndArray(const sDB2Fragment&, int64_t) override { trace += L"]"; }
        void BeginStruct(std::wstring_view name, int64_t i) override
        {
            trace.append(name) += Format(L"%I64d{", i);
        }
        void EndStruct(std::wstring_view, int64_t) override { trace += L"}"; }
        std::wstring trace;
    };
    Describe({Struct({A}, "s").With(FixedArray, "3")});
    cTracer tracer(database, Frame({1, 9}));
    EXPECT_FALSE(tracer.Parse(false, false));
    // The payload has one byte for three elements: s0 reads it, s1 opens and fails but is still
    // closed, and s2 never opens. An index of -1 marks a struct outside an array.
    EXPECT_EQ(tracer.trace, L"E-1{[3 s0{}s1{}]}");
}

TEST_F(Parser, WalksOnceAndKnowsItsEntity)
{
    Describe({A, B});
    // An empty frame and a code without an entity fail; entity 2 succeeds though its struct id is
    // -1.
    EXPECT_FALSE(cDataParser(database, sProtocolBuffer()).Parse(true, true));
    EXPECT_FALSE(cDataParser(database, Frame({3, 0})).Parse(true, true));
    EXPECT_TRUE(cDataParser(database, Frame({2, 0})).Parse(true, true));

    cDataParser parser(database, Frame({1, 5, 6, 7, 8}));
    EXPECT_EQ(parser.GetQualifiedName(L"x"), L"");
    // The second call must return the first result without adding fields. The two payload bytes
    // that the layout does not cover are no failure.
    EXPECT_TRUE(parser.Parse(true, false) && parser.Parse(false, true));
    ASSERT_EQ(parser.GetFields().size(), 2u);
    // Counted from the start of the payload, not of the frame.
    EXPECT_EQ(parser.GetFields()[1].bitOffset, 8u);
    EXPECT_EQ(parser.GetQualifiedName(L"x.y"), L"E.x.y");
    EXPECT_EQ(parser.GetRelativeName(L"E.x.y"), L"x.y");
    EXPECT_EQ(parser.GetRelativeName(L"E"), L"E");
    EXPECT_EQ(parser.GetRelativeName(L"F.x"), L"");
}

TEST_F(Parser, NamesAHandoffEventWithATwoBytePayload)
{
    Describe({A});
    // Only event 277 with two bytes gets a format; otherwise both strings stay as they were. The
    // reader is expected to stay at 0 for events, while the plain frame reads the 8 bits of A.
    const std::tuple<Bytes, const wchar_t*, uint32_t> cases[] = {
        {EventPacket(277, 2, {1, 2}), L"ms_access_handoff ms_access_handoff=%u", 0},
        {EventPacket(277, 1, {1}), L"- -", 0},
        {EventPacket(5, 2, {1, 2}), L"- -", 0},
        {{1, 1, 2}, L"- -", 8}};
    for (const auto& [packet, expected, position] : cases)
    {
        cDataParser parser(database, Frame(packet));
        parser.Parse(false, false);
        std::wstring name = L"-", format = L"-";
        parser.GetHandoffEventFormat(name, format);
        EXPECT_EQ(name + L' ' + format, expected);
        EXPECT_EQ(parser.GetReader().position, position);
    }
}

TEST(FieldCursor, GoesOnFromTheLastFindAndThenStartsOver)
{
    ParsedFields records(3);
    records[0].field.id = records[2].field.id = 5;
    sParsedFieldCursor cursor{&records};
    // Records 0 and 2 match, and the third search wraps round to record 0.
    for (const uint32_t expected : {0u, 2u, 0u})
        EXPECT_EQ(cursor.FindNext(5), expected);
    EXPECT_EQ(cursor.FindNext(9), cursor.kNone);
    // An index past the last record gives kNone once, and the next search starts over from the
    // front.
    cursor.index = 3;
    EXPECT_EQ(cursor.FindNext(5), cursor.kNone);
    EXPECT_EQ(cursor.FindNext(5), 0u);
}
} // namespace
