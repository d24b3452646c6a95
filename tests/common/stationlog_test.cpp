/*
 * Checks how a contact travels between the positions of one station: it is encoded as a document
 * under a topic, decoded again, merged into a table and kept in a cache. Position, log and record
 * number together make a slot, which the topic spells out and the document must repeat. The table
 * holds one contact for a slot and lets the higher revision replace the lower, so the order of
 * arrival does not matter. A deletion is itself a contact with the deleted flag, which keeps its
 * slot so that an older copy arriving late cannot bring the contact back.
 */
#include "common/stationlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using stationlog::Contact;

// The valid contact the tests start from. Its values are also spelled out as JSON text in the
// refusal test, such as "points":10, so a change here has to be made there too.
Contact sample() {
    Contact c;
    c.position = "run";
    c.log = "20CW";
    c.record = 12;
    c.rev = 1782928805000;
    c.utc = "2027-07-01T18:00:05Z";
    c.id = "0123456789abcdef0123456789abcdef";
    c.call = "VE3XYZ";
    c.received = "599ONT";
    c.sent = "599";
    c.time = "18:00";
    c.frequency = "14025.0";
    c.points = 10;
    c.operatorCall = "VE3OP";
    return c;
}

TEST(StationNames, LettersDigitsAndDashOnly) {
    EXPECT_EQ(stationlog::nameProblem("position", "pos-3"), "");
    EXPECT_EQ(stationlog::nameProblem("station", "VE3ABC"), "");
    // The last name has only allowed letters, so its 26 characters alone get it refused. The
    // accented one is refused for its bytes beyond ASCII.
    for (std::string_view bad : {"", "a/b", "run#", "mult+", "two words", "\xc3\xa9t\xc3\xa9", "abcdefghijklmnopqrstuvwxyz"}) {
        std::string why = stationlog::nameProblem("position", bad);
        EXPECT_TRUE(why.starts_with("position: ")) << bad << " gave " << why;
    }
}

TEST(StationNames, TheContestOfADate) {
    struct Case {
        int y, m, d;
        const char* contest;
    } cases[] = {
        {2027, 1, 3, "canada-day-2027"},  {2027, 6, 30, "canada-day-2027"}, {2027, 7, 1, "canada-day-2027"},
        {2027, 7, 2, "winter-2027"},      {2027, 11, 30, "winter-2027"},    {2027, 12, 31, "winter-2027"},
    };
    // The year splits after 1 July: that day still belongs to canada-day-2027, and 2 July opens
    // winter-2027, which runs through 31 December.
    for (const Case& c : cases) EXPECT_EQ(stationlog::contestOfDate(c.y, c.m, c.d), c.contest) << c.m << "/" << c.d;
}

TEST(StationTopics, SlotsAndStatusesOfTheTreeOnly) {
    const stationlog::Tree tree{"VE3ABC", "canada-day-2027"};
    EXPECT_EQ(tree.slot("run", "20CW", 7), "kestrel/VE3ABC/canada-day-2027/run/20CW/7");
    auto s = stationlog::slotOf(tree, tree.slot("run", "20CW", 7));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->position, "run");
    EXPECT_EQ(s->log, "20CW");
    EXPECT_EQ(s->record, 7);
    EXPECT_EQ(stationlog::statusOf(tree, tree.status("mult")), "mult");
    // Each topic is one step away from a valid slot: another year, record 0, a leading zero, an
    // unknown log, a level too many or too few, a character no position may have, a record number
    // too high. Refusing 07 leaves record 7 a single spelling, so one slot cannot live under two
    // topics.
    for (std::string_view other :
         {"kestrel/VE3ABC/canada-day-2026/run/20CW/7", "kestrel/VE3ABC/canada-day-2027/run/20CW/0",
          "kestrel/VE3ABC/canada-day-2027/run/20CW/07", "kestrel/VE3ABC/canada-day-2027/run/20XX/7",
          "kestrel/VE3ABC/canada-day-2027/run/20CW/7/8", "kestrel/VE3ABC/canada-day-2027/run/sync",
          "kestrel/VE3ABC/canada-day-2027/r$n/20CW/7", "kestrel/VE3ABC/canada-day-2027/run/20CW/9999999"}) {
        EXPECT_FALSE(stationlog::slotOf(tree, other)) << other;
        EXPECT_FALSE(stationlog::statusOf(tree, other)) << other;
    }
}

TEST(StationPayload, ContactsAndTombstonesComeBackAsSent) {
    Contact c = sample();
    auto d = stationlog::decode(stationlog::encode(c));
    ASSERT_TRUE(d.contact) << d.problem;
    EXPECT_EQ(*d.contact, c);

    // A tombstone needs only its slot, id and a revision above the contact's; call, exchange and
    // time stay empty and must come back empty.
    Contact gone;
    gone.position = "run";
    gone.log = "20CW";
    gone.record = 12;
    gone.rev = c.rev + 1;
    gone.deleted = true;
    gone.id = c.id;
    d = stationlog::decode(stationlog::encode(gone));
    ASSERT_TRUE(d.contact) << d.problem;
    EXPECT_EQ(*d.contact, gone);
    EXPECT_TRUE(logfiles::isErased(stationlog::recordOf(gone)));

    // A record read back from a log becomes the same document's texts.
    logfiles::ContactRecord r = logfiles::decodeContact(logfiles::encodeContact(stationlog::recordOf(c)));
    Contact again = stationlog::contactOf("run", "20CW", 12, r);
    // Revision, UTC time, id and operator are copied over by hand, so the comparison rests on what
    // went through the log record: call, exchanges, time, frequency and points.
    again.rev = c.rev;
    again.utc = c.utc;
    again.id = c.id;
    again.operatorCall = c.operatorCall;
    EXPECT_EQ(again, c);
}

TEST(StationPayload, RefusedDocumentsSayWhyWithoutTheirBytes) {
    const std::string good = stationlog::encode(sample());
    // Replaces the first occurrence of a text in the good document, so each case spoils one field
    // only. If the text is not there, the expectation fails and replace then throws
    // std::out_of_range, so a changed encoding cannot turn a case into an untouched document.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    const std::string cases[] = {
        "",
        "not json at all",
        "[1,2,3]",
        "{\"version\":1}",
        with("\"version\":1", "\"version\":2"),
        with("\"call\":\"VE3XYZ\"", "\"call\":\"HELLO\""),
        with("\"call\":\"VE3XYZ\"", "\"call\":17"),
        with("\"received\":\"599ONT\"", "\"received\":\"599ONT\\u001b[2J\""),
        with("\"received\":\"599ONT\"", "\"received\":\"599ONTARIOxxxxx\""),
        with("\"mode\":\"CW\"", "\"mode\":\"PH\""),
        with("\"points\":10", "\"points\":99999"),
        with("\"points\":10", "\"points\":1.5"),
        with("\"rev\":1782928805000", "\"rev\":-4"),
        with("\"rev\":1782928805000", "\"rev\":18446744073709551615"),
        with("\"record\":12", "\"record\":0"),
        with("\"log\":\"20CW\"", "\"log\":\"20RTTY\""),
        with("\"position\":\"run\"", "\"position\":\"r/n\""),
        with("\"utc\":\"2027-07-01T18:00:05Z\"", "\"utc\":\"yesterday\""),
        with("\"id\":\"0123456789abcdef0123456789abcdef\"", "\"id\":\"XYZ\""),
        with("\"deleted\":false", "\"deleted\":\"no\""),
        "{\"version\":1," + std::string(2000, ' ') + "}",
        std::string(600, '[') + std::string(600, ']'),
    };
    for (const std::string& bad : cases) {
        auto d = stationlog::decode(bad);
        EXPECT_FALSE(d.contact) << bad;
        EXPECT_FALSE(d.problem.empty()) << bad;
        EXPECT_LE(d.problem.size(), 80u);
        EXPECT_TRUE(std::all_of(d.problem.begin(), d.problem.end(), [](char c) { return c >= 0x20 && c < 0x7f; }));
    }
    // A document must be the slot its topic names.
    EXPECT_TRUE(stationlog::decodeFor(good, {"run", "20CW", 12}).contact);
    // The document itself is valid here; only its disagreement with the slot, first in position
    // and then in record, refuses it.
    EXPECT_FALSE(stationlog::decodeFor(good, {"mult", "20CW", 12}).contact);
    EXPECT_FALSE(stationlog::decodeFor(good, {"run", "20CW", 13}).contact);
}

TEST(StationPayload, RandomBytesNeverPass) {
    std::mt19937 gen(32);
    const std::string good = stationlog::encode(sample());
    int passed = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string s = good;
        // Overwrites up to three bytes, as the same place may be drawn twice. The fixed seed makes
        // a failure repeatable. Some damage can still leave a valid document, so the test looks at
        // what the accepted ones contain.
        for (int k = 0; k < 3; ++k) s[gen() % s.size()] = static_cast<char>(gen() % 256);
        auto d = stationlog::decode(s);
        if (!d.contact) continue;
        ++passed;
        // Whatever passes holds only what a record can.
        const Contact& c = *d.contact;
        for (const std::string* t : {&c.call, &c.received, &c.sent, &c.time, &c.frequency})
            EXPECT_TRUE(std::all_of(t->begin(), t->end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; }));
    }
    EXPECT_LT(passed, 3000);
}

TEST(StationTable, TheNewerRevisionWinsWhateverTheOrder) {
    Contact a = sample();
    Contact b = a;
    b.rev = a.rev + 5;
    b.call = "VE7AAA";
    Contact gone = a;
    gone.rev = a.rev + 9;
    gone.deleted = true;
    std::vector<Contact> arrivals = {a, b, gone, a, b};
    auto byRev = [](const Contact& x, const Contact& y) { return x.rev < y.rev; };
    // next_permutation visits every order only when it starts from the sorted one, and must use
    // the same comparison. With a and b twice each, that makes 5!/(2!·2!) = 30 orders.
    std::sort(arrivals.begin(), arrivals.end(), byRev);
    do {
        stationlog::Table t;
        for (const Contact& c : arrivals) t.apply(c);
        ASSERT_EQ(t.size(), 1u);
        // The tombstone has the highest revision, a.rev + 9, so it holds the slot in every order:
        // the table's size is 1 while its live count is 0.
        EXPECT_TRUE(t.find("run", "20CW", 12)->deleted);
        EXPECT_EQ(t.liveCount("run"), 0);
    } while (std::next_permutation(arrivals.begin(), arrivals.end(), byRev));
    stationlog::Table t;
    EXPECT_TRUE(t.apply(a));
    EXPECT_FALSE(t.apply(a));  // the same revision again changes nothing
    EXPECT_TRUE(t.apply(b));
    EXPECT_EQ(t.find("run", "20CW", 12)->call, "VE7AAA");
}

// The dupe across positions is a lookup by call: it follows every newer revision, a change of
// call, a deletion and a position cleared, and answers the first position by name.
TEST(StationTable, FindsALiveContactByItsCall) {
    stationlog::Table t;
    Contact a = sample(), other = sample();
    other.position = "mult";
    other.record = 3;
    t.apply(a);
    EXPECT_EQ(t.firstWithCall("20CW", "VE3XYZ")->position, "run");
    // Trailing blanks do not count in the lookup; equal pointers show that both spellings reach
    // the same entry.
    EXPECT_EQ(t.firstWithCall("20CW", "VE3XYZ   "), t.firstWithCall("20CW", "VE3XYZ"));
    EXPECT_EQ(t.firstWithCall("20PH", "VE3XYZ"), nullptr);  // another log
    t.apply(other);
    // "mult" sorts before "run", so it is the answer although it arrived later.
    EXPECT_EQ(t.firstWithCall("20CW", "VE3XYZ")->position, "mult");
    Contact edited = other;
    edited.rev += 1;
    edited.call = "VE7AAA";
    t.apply(edited);
    // The edit must also take the contact away from its old call, or this lookup would still give
    // "mult".
    EXPECT_EQ(t.firstWithCall("20CW", "VE3XYZ")->position, "run");
    EXPECT_EQ(t.firstWithCall("20CW", "VE7AAA")->record, 3);
    Contact gone = a;
    gone.rev += 1;
    gone.deleted = true;
    t.apply(gone);
    EXPECT_EQ(t.firstWithCall("20CW", "VE3XYZ"), nullptr);
    t.clear("mult");
    EXPECT_EQ(t.firstWithCall("20CW", "VE7AAA"), nullptr);
}

TEST(StationCache, KeepsItsPositionsSlotsForThisContestOnly) {
    const stationlog::Tree tree{"VE3ABC", "canada-day-2027"};
    Contact a = sample(), gone = sample();
    gone.record = 13;
    gone.deleted = true;
    gone.call.clear();
    std::string bytes = stationlog::encodeCache(tree, "run", {a, gone});
    auto r = stationlog::parseCache(bytes, tree, "run");
    ASSERT_TRUE(r.ok()) << r.problem;
    ASSERT_EQ(r.value.slots.size(), 2u);
    EXPECT_EQ(r.value.slots[0], a);
    EXPECT_TRUE(r.value.slots[1].deleted);

    // A cache answers only for the contest and position it was written for, and its first line
    // must be intact; otherwise the whole cache is refused, unlike a bad line further down.
    EXPECT_FALSE(stationlog::parseCache(bytes, {"VE3ABC", "canada-day-2026"}, "run").ok());
    EXPECT_FALSE(stationlog::parseCache(bytes, tree, "mult").ok());
    EXPECT_FALSE(stationlog::parseCache("garbage\n" + bytes, tree, "run").ok());

    // A line of another position, or cut short, is passed over and counted.
    Contact stranger = sample();
    stranger.position = "mult";
    std::string damaged = bytes + stationlog::encode(stranger) + "\n" + stationlog::encode(a).substr(0, 30);
    r = stationlog::parseCache(damaged, tree, "run");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.slots.size(), 2u);
    EXPECT_EQ(r.value.refused, 2);

    // Takes no expected tree or position, but reads both from the cache itself.
    auto any = stationlog::parseAnyCache(bytes);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->tree.contest, "canada-day-2027");
    EXPECT_EQ(any->position, "run");
    EXPECT_EQ(any->slots.size(), 2u);
}

}  // namespace
