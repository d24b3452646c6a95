// The call index against the plain scan it replaces: every lookup after a long run of saves,
// edits, deletions and erases answers what a scan of the list would.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "logger/callindex.h"

using logger::CallIndex;

namespace {

int scan(const std::vector<std::string>& list, std::string_view call, int upTo) {
    for (int n = 1; n <= upTo && n < static_cast<int>(list.size()); ++n)
        if (!list[n].empty() && list[n] == call) return n;
    return 0;
}

}  // namespace

TEST(CallIndex, AnswersAsAScanThroughEveryChange) {
    // Calls held by several contacts, and a table filled to half between its rebuilds (an erase
    // rebuilds it, so erases are rare), so that runs of places collide and an edit or a
    // deletion takes a contact out of the middle of one.
    std::mt19937 random(29);
    auto someCall = [&] { return "VE" + std::to_string(random() % 10) + std::string(1, char('A' + random() % 26)) + "B"; };
    CallIndex index;
    std::vector<std::string> model(1);
    for (int step = 0; step < 20000; ++step) {
        const int size = static_cast<int>(model.size()) - 1;
        const unsigned pick = random() % 200;
        switch (pick < 100 ? 0 : pick < 160 ? 4 : pick < 199 ? 6 : 7) {
            case 0: {  // a save
                const std::string call = someCall();
                model.push_back(call);
                index.set(size + 1, call);
                break;
            }
            case 4:  // an edit
                if (size > 0) {
                    const int n = 1 + static_cast<int>(random() % size);
                    model[n] = someCall();
                    index.set(n, model[n]);
                }
                break;
            case 6:  // the last contact deleted
                if (size > 0) {
                    model[size].clear();
                    index.set(size, "");
                }
                break;
            case 7:  // the edit's erase
                if (size > 0) {
                    const int n = 1 + static_cast<int>(random() % size);
                    model.erase(model.begin() + n);
                    model.push_back("");
                    index.removeShifting(n, size);
                }
                break;
        }
        if (step % 97 == 0) {
            for (int tries = 0; tries < 20; ++tries) {
                const std::string call = someCall();
                const int upTo = static_cast<int>(random() % (model.size() + 2));
                ASSERT_EQ(index.find(call, upTo), scan(model, call, upTo)) << "step " << step << " " << call;
            }
        }
    }
    for (int n = 1; n < static_cast<int>(model.size()); ++n) ASSERT_EQ(index.at(n), model[n]) << n;
}

TEST(CallIndex, HoldsCallsAsARecordDoes) {
    CallIndex index;
    index.assign({"", "VE3ABCDEFGH", "W1AW  "});
    EXPECT_EQ(index.at(1), "VE3ABCDEF");  // nine characters, as the record's field
    EXPECT_EQ(index.find("VE3ABCDEFXYZ", 2), 1);
    EXPECT_EQ(index.find("W1AW", 2), 2);
    EXPECT_EQ(index.find("W1AW ", 1), 0);
    EXPECT_EQ(index.at(3), "");
    index.set(5, "K1ABC");  // beyond the end: the places between are empty
    EXPECT_EQ(index.size(), 5);
    EXPECT_EQ(index.at(4), "");
    EXPECT_EQ(index.find("K1ABC", 5), 5);
}
