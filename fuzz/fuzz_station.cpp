// The station link's reading of what the broker hands it: any topic and payload a rogue client
// could publish, and any bytes in a cache file. Nothing may crash; whatever is taken must be a
// slot of another position with texts a record can hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/stationlog.h"
#include "platform/stationlink.h"

namespace {

bool plain(const std::string& s) {
    for (char c : s)
        if (c < 0x20 || c >= 0x7f) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    // The first line is the topic under the station's contest, the rest the payload.
    const size_t nl = in.find('\n');
    const std::string_view topicPart = in.substr(0, nl);
    const std::string_view payload = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);

    station::Choice c;
    c.host = "127.0.0.1";
    c.tree = {"VE3ABC", "test-1"};
    c.position = "run";
    c.dir = "/nonexistent-kestrel-fuzz";
    station::Core core(c);
    std::vector<station::Outgoing> out;
    core.message(c.tree.root() + "/" + std::string(topicPart), payload, true, 1, out);
    out.clear();
    (void)core.synced(2);
    core.message(c.tree.root() + "/" + std::string(topicPart), payload, false, 3, out);
    for (const stationlog::Contact& taken : core.takeArrived()) {
        if (taken.position == "run") __builtin_trap();
        for (const std::string* t : {&taken.call, &taken.received, &taken.sent, &taken.time, &taken.frequency})
            if (!plain(*t)) __builtin_trap();
        if (stationlog::decode(stationlog::encode(taken)).contact != taken) __builtin_trap();
    }
    if (!plain(core.describe().lastRefusal)) __builtin_trap();

    (void)stationlog::parseCache(in, c.tree, "mult");
    (void)stationlog::parseAnyCache(in);
    return 0;
}
