/*
 * Checks CWideString, a wide-character string that keeps up to 62 characters in an inline buffer
 * and puts longer texts on the heap. Each test builds strings from Letters or from literals and
 * drives one group of operations: storage changes, appends that read the string's own text,
 * construction from null or a length, comparison, search, substrings, replacement and formatting.
 * The results are checked through GetData, GetLength and IsHeldInline against std::wstring values.
 * Two tests also time work with CpuTimePerRun, so they fail when the cost grows faster than the
 * input.
 */
#include "WideString.h"

#include "ThreadCpuTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <string>

using SkinUI::CWideString;

namespace {

// Builds count characters that cycle through a to z, so Letters(28) ends in "zab". A count of zero
// or less gives an empty text.
std::wstring Letters(int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += static_cast<wchar_t>(L'a' + i % 26);
    return text;
}

} // namespace

TEST(WideStringStorage, KeepsUpTo62CharactersInlineAndLongerTextsOnTheHeap)
{
    // The lengths sit on both sides of the boundary: 0, 1 and 62 must stay inline, while 63 and up
    // must be on the heap. 500 is well past it.
    struct Case
    {
        int length;
        bool inlineExpected;
    } cases[] = {{0, true}, {1, true}, {62, true}, {63, false}, {64, false}, {500, false}};
    for (const Case &c : cases) {
        std::wstring text = Letters(c.length);
        CWideString s(text.c_str());
        // The length is streamed so that a failing case names itself.
        EXPECT_EQ(c.inlineExpected, s.IsHeldInline()) << c.length;
        EXPECT_EQ(text, s.GetData());
        EXPECT_EQ(c.length, s.GetLength());
    }
}

TEST(WideStringStorage, MovesBetweenInlineBufferAndHeapAsTheTextChanges)
{
    std::wstring text = Letters(62);
    // 62 characters fill the inline buffer exactly, so the one-character append below is enough to
    // move the text to the heap.
    CWideString s(text.c_str());
    s += L'!';
    EXPECT_FALSE(s.IsHeldInline());
    EXPECT_EQ(text + L"!", s.GetData());

    // A long enough heap block is kept for a shorter long text.
    const wchar_t *block = s.GetData();
    s = Letters(63).c_str();
    // Comparing pointers is how the test sees that the heap block was reused. The 63-character
    // block still holds a 63-character text.
    EXPECT_EQ(block, s.GetData());
    EXPECT_EQ(Letters(63), s.GetData());

    // A short assignment goes back to inline storage instead of keeping the heap block.
    s = L"short";
    EXPECT_TRUE(s.IsHeldInline());
    EXPECT_STREQ(L"short", s.GetData());

    CWideString joined(Letters(40).c_str());
    // Two 40-character pieces make 80, so an append alone must also move the text to the heap, not
    // only construction.
    joined += Letters(40).c_str();
    EXPECT_FALSE(joined.IsHeldInline());
    EXPECT_EQ(Letters(40) + Letters(40), joined.GetData());
    // Empty returns the string to inline storage, not just to length 0.
    joined.Empty();
    EXPECT_TRUE(joined.IsEmpty());
    EXPECT_TRUE(joined.IsHeldInline());
}

TEST(WideStringStorage, CopiesAndAppendsItsOwnTextSafely)
{
    std::wstring text = Letters(60);
    CWideString s(text.c_str());
    // The source points into s's own inline buffer while 60 + 60 = 120 characters force a move to
    // the heap. The expected text shows the source is read as it was before the write.
    s += s.GetData();
    EXPECT_EQ(text + text, s.GetData());
    // Appends the object to itself: 120 characters become 240.
    s += s;
    EXPECT_EQ(text + text + text + text, s.GetData());
    // Takes 30 characters from offset 100 of s's own 240-character buffer, so the source lies
    // inside the destination.
    s.Assign(s.GetData() + 100, 30);
    EXPECT_EQ((text + text + text + text).substr(100, 30), s.GetData());

    CWideString copy(s);
    // Self-assignment must leave the text intact.
    copy = copy;
    EXPECT_STREQ(s.GetData(), copy.GetData());
}

TEST(WideStringConstruction, TakesNullAsEmptyAndHonoursLengths)
{
    // The cast picks the pointer overload, and a null pointer builds an empty string.
    EXPECT_TRUE(CWideString(static_cast<const wchar_t *>(nullptr)).IsEmpty());
    EXPECT_STREQ(L"abc", CWideString(L"abcdef", 3).GetData());
    // A length of -1 means reading up to the terminator.
    EXPECT_STREQ(L"abcdef", CWideString(L"abcdef", -1).GetData());
    EXPECT_STREQ(L"x", CWideString(L'x').GetData());

    CWideString s(L"keep");
    s = static_cast<const wchar_t *>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    s.Assign(L"abcdef", 2);
    EXPECT_STREQ(L"ab", s.GetData());
    // Appending null leaves the text as it was. Below, operator+ with nullptr likewise returns an
    // unchanged copy.
    s += static_cast<const wchar_t *>(nullptr);
    EXPECT_STREQ(L"ab", s.GetData());
    EXPECT_STREQ(L"abcd", (s + L"cd").GetData());
    EXPECT_STREQ(L"ab", (s + nullptr).GetData());
    s.Assign(L"abc", 10);
    EXPECT_STREQ(L"abc", s.GetData()) << "a length past the end takes the whole text";

    // A few characters taken from a long text cost those characters only, not the rest of it:
    // as much as the same pieces where the text ends after each.
    const std::wstring text = Letters(100000);
    // Puts a terminator at offsets 3, 13, 23 and so on, so each 3-character piece taken at a
    // multiple of 10 ends right after its third character. Comparing the two timings shows whether
    // a length-limited copy scans the rest of its source: from text it could read up to 100,000
    // characters per piece, from endedPieces only 3.
    std::wstring endedPieces = text;
    for (size_t at = 3; at < endedPieces.size(); at += 10)
        endedPieces[at] = L'\0';
    // Each piece is built by the constructor and by Assign, and the two must agree. ASSERT_EQ
    // inside the lambda returns only from the lambda.
    auto takePieces = [&s](const std::wstring &from) {
        for (size_t at = 0; at + 3 <= from.size(); at += 10) {
            CWideString part(from.c_str() + at, 3);
            s.Assign(from.c_str() + at, 3);
            ASSERT_EQ(0, wcscmp(part.GetData(), s.GetData()));
        }
    };
    const double fromTheText = SkinUI::Testing::CpuTimePerRun([&] { takePieces(text); });
    const double fromEndedPieces = SkinUI::Testing::CpuTimePerRun([&] { takePieces(endedPieces); });
    // The last piece starts at 99,990. That is the largest multiple of 10 with room for 3
    // characters, which is text.size() - 10.
    EXPECT_EQ(text.substr(text.size() - 10, 3), s.GetData());
    // Both runs take the same pieces, so a factor of 3 only leaves room for timing noise.
    EXPECT_LE(fromTheText, 3 * fromEndedPieces)
        << "milliseconds of CPU time a run, against the same pieces where the text ends";
}

TEST(WideStringCompare, IsExactOrCaseInsensitiveOnRequest)
{
    CWideString s(L"Button");
    EXPECT_TRUE(s == L"Button");
    EXPECT_TRUE(s != L"button");
    EXPECT_EQ(0, s.CompareNoCase(L"BUTTON"));
    // The prefix is equal and "Button" is shorter, so it sorts first and the result is negative.
    EXPECT_LT(s.CompareNoCase(L"buttonz"), 0);
    // 'b' sorts after 'a' whatever the case, so the result is positive.
    EXPECT_GT(s.CompareNoCase(L"a"), 0);
}

TEST(WideStringSearch, FindsCharactersAndTextsFromTheAcceptedStarts)
{
    CWideString s(L"abcabc");
    struct CharCase
    {
        wchar_t ch;
        // A start that is negative, equal to the length (6) or past it returns -1; it is not
        // clamped into the text.
        int start;
        int expected;
    } charCases[] = {{L'a', 0, 0},   {L'a', 1, 3},  {L'c', 5, 5}, {L'a', 6, -1},
                     {L'a', -1, -1}, {L'a', 7, -1}, {L'z', 0, -1}};
    for (const CharCase &c : charCases)
        EXPECT_EQ(c.expected, s.Find(c.ch, c.start)) << c.ch << " from " << c.start;

    struct TextCase
    {
        const wchar_t *text;
        // {"bc", 2} skips the match at 1 and finds the one at 4. {"cab", 0} finds a match that
        // spans the two halves of "abcabc".
        int start;
        int expected;
    } textCases[] = {{L"bc", 0, 1},   {L"bc", 2, 4},  {L"abc", 6, -1}, {L"c", 5, 5},
                     {L"bc", -1, -1}, {L"bc", 7, -1}, {L"cab", 0, 2}};
    for (const TextCase &c : textCases)
        EXPECT_EQ(c.expected, s.Find(c.text, c.start)) << c.text << " from " << c.start;

    // 'b' is at 1 and 4, so ReverseFind returns the last one, 4.
    EXPECT_EQ(4, s.ReverseFind(L'b'));
    EXPECT_EQ(-1, s.ReverseFind(L'z'));
}

TEST(WideStringSubstrings, CutLeftAndMidWithinTheText)
{
    CWideString s(L"abcdef");
    // Each result is computed when the array is initialised, so the loop only compares. Left
    // clamps a negative count to empty and a large one to the whole text. Mid with -1 or with no
    // count takes the rest. Mid(4,10) clamps 4 + 10 > 6 to "ef". Mid(4, INT_MAX), whose end would
    // overflow an int, must still clamp to the end.
    struct Case
    {
        const wchar_t *name;
        CWideString result;
        const wchar_t *expected;
    } cases[] = {
        {L"Left(-5)", s.Left(-5), L""},
        {L"Left(2)", s.Left(2), L"ab"},
        {L"Left(99)", s.Left(99), L"abcdef"},
        {L"Mid(2,-1)", s.Mid(2, -1), L"cdef"},
        {L"Mid(4,10)", s.Mid(4, 10), L"ef"},
        {L"Mid(6,1)", s.Mid(6, 1), L""},
        {L"Mid(1,2)", s.Mid(1, 2), L"bc"},
        {L"Mid(0)", s.Mid(0), L"abcdef"},
        {L"Mid(4,INT_MAX)", s.Mid(4, INT_MAX), L"ef"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.expected, c.result.GetData()) << c.name;
}

TEST(WideStringEditing, ReplacesWithoutSearchingInsertedTextAgain)
{
    struct Case
    {
        // "aaa" with "a" -> "aa" gives 3 and "aaaaaa", which only holds if the search resumes
        // after each inserted text. An empty replacement removes whole matches, and no match
        // returns 0 with the text unchanged.
        const wchar_t *text;
        const wchar_t *from;
        const wchar_t *to;
        int count;
        const wchar_t *expected;
    } cases[] = {
        {L"aaa", L"a", L"aa", 3, L"aaaaaa"},
        {L"res\\mainWnd\\bg.png", L"\\", L"/", 2, L"res/mainWnd/bg.png"},
        {L"%{1} and %{1}", L"%{1}", L"one", 2, L"one and one"},
        {L"abc", L"x", L"y", 0, L"abc"},
        {L"abcabc", L"abc", L"", 2, L""},
    };
    for (const Case &c : cases) {
        CWideString s(c.text);
        EXPECT_EQ(c.count, s.Replace(c.from, c.to)) << c.text;
        EXPECT_STREQ(c.expected, s.GetData()) << c.text;
    }

    // Thousands of occurrences: the result is built once, not the whole text again for each,
    // which took seconds. They cost what ten times a tenth of them costs, measured in the same
    // run, with room for a busier machine and the costlier memory of a larger text.
    auto repeated = [](const wchar_t *piece, int times) {
        std::wstring text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    // Each 7-character "line<n>" becomes the 6-character "line\r\n", so 140,000 characters shrink
    // to 120,000.
    const std::wstring many = repeated(L"line<n>", 20000);
    CWideString lines(many.c_str());
    EXPECT_EQ(20000, lines.Replace(L"<n>", L"\r\n"));
    EXPECT_TRUE(lines.GetData() == repeated(L"line\r\n", 20000));
    auto replaceIn = [](const std::wstring &text) {
        CWideString copy(text.c_str());
        copy.Replace(L"<n>", L"\r\n");
    };
    const std::wstring aTenth = repeated(L"line<n>", 2000);
    // If replacement is linear, all costs about ten times tenth. The factor of 3 allows for noise
    // and for the memory of a larger text, and kCpuTimeSlack adds an absolute margin for very
    // short runs.
    const double all = SkinUI::Testing::CpuTimePerRun([&] { replaceIn(many); });
    const double tenth = SkinUI::Testing::CpuTimePerRun([&] { replaceIn(aTenth); });
    EXPECT_LE(all, 3 * 10 * tenth + SkinUI::Testing::kCpuTimeSlack.count())
        << "milliseconds of CPU time a run, against a tenth of the occurrences";

    CWideString mixed(L"MiXeD Case");
    mixed.MakeLower();
    EXPECT_STREQ(L"mixed case", mixed.GetData());
}

TEST(WideStringFormat, FormatsShortTextsAndNeverWritesPastItsBuffer)
{
    CWideString s;
    // Format returns the count of characters written: 4 + 1 + 2 + 1 + 2 = 10.
    EXPECT_EQ(10, s.Format(L"%04d-%02d-%02d", 2026, 3, 7));
    EXPECT_STREQ(L"2026-03-07", s.GetData());

    std::wstring sixtyThree = Letters(63);
    // 63 characters is one more than fits inline, so the formatted text has to end up on the heap.
    EXPECT_EQ(63, s.Format(L"%s", sixtyThree.c_str()));
    EXPECT_EQ(sixtyThree, s.GetData());

    // Far longer than the 64-character buffer the framework's callers need.
    std::wstring long1 = Letters(300);
    // The return value is the full length, 300 + 300 = 600.
    EXPECT_EQ(600, s.Format(L"%s%s", long1.c_str(), long1.c_str()));
    EXPECT_EQ(long1 + long1, s.GetData());

    // The formatting routine itself stops within 1024 characters, which the buffer holds.
    std::wstring tooLong = Letters(3000);
    EXPECT_LE(s.Format(L"%s", tooLong.c_str()), 1024);
    // Only bounds are checked: the result holds between 1,000 and 1,024 characters. The next check
    // shows that truncation keeps the start of the text.
    EXPECT_GE(s.GetLength(), 1000);
    EXPECT_LE(s.GetLength(), 1024);
    EXPECT_EQ(tooLong.substr(0, static_cast<size_t>(s.GetLength())), s.GetData());
}
