// Arbitrary bytes as a contact file: the loading rule, the whole-file reader and the record
// reader must agree with each other, records must survive decode and encode byte for byte,
// and the next contact written must land where the loading rule says.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/logfiles.h"
#include "fuzz/fuzzdir.h"

using fuzzing::check;
using namespace logfiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzing::dataDir();
    fuzzing::putFile("F.BND", data, size);
    int records = static_cast<int>(size / recordSize);

    Result<CallListLoad> load = loadCallList(dir, "F.BND");
    Result<std::vector<ContactRecord>> all = readAllContacts(dir, "F.BND");
    check(load.ok() && all.ok());
    check(static_cast<int>(all.value.size()) == records);
    int count = load.value.count;
    check(count >= 0 && count <= records);
    check(load.value.calls.size() == static_cast<size_t>(count) + 1);
    for (int n = 1; n <= records; ++n) {
        const ContactRecord& r = all.value[n - 1];
        if (n <= count) check(load.value.calls[n] == (isErased(r) ? "" : r.call));
        else check(isErased(r));
        RecordBytes b;
        std::memcpy(b.data(), data + (n - 1) * recordSize, recordSize);
        check(encodeContact(r) == b);
        check(encodeContact(decodeContact(b)) == b);
    }
    if (count > 0) check(!isErased(all.value[count - 1]));

    for (int n : {1, count, count + 1, records + 1}) {
        if (n < 1) continue;
        Result<ContactRecord> r = readContact(dir, "F.BND", n);
        check(r.ok());
        // Past the last whole record: what is left of a part-record, then NUL bytes.
        RecordBytes expected{};
        size_t from = static_cast<size_t>(n - 1) * recordSize;
        if (from < size) std::memcpy(expected.data(), data + from, std::min(size - from, expected.size()));
        check(encodeContact(r.value) == expected);
    }

    check(writeContact(dir, "F.BND", count + 1, {"VE3NEW", "59-ON", "59", "12:00", "", 10}) ==
          FileError::none);
    Result<CallListLoad> after = loadCallList(dir, "F.BND");
    check(after.ok() && after.value.count == count + 1 && after.value.calls[count + 1] == "VE3NEW");
    check(writeErased(dir, "F.BND", count + 1) == FileError::none);
    check(loadCallList(dir, "F.BND").value.count == count);
    return 0;
}
