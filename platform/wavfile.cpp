/*
 * Converts between WAV bytes and 16-bit interleaved samples, in both directions. On the way in,
 * readFile checks the file's kind and size, loads it into one string and hands that to parse,
 * which walks the chunks, remembers the format and returns at the first data chunk. A refusal
 * travels back as a Read carrying a problem and its wording, with no exception thrown for it here.
 * On the way out, writeWhole joins header and appendSamples into one buffer before it touches the
 * disk. The functions share no state.
 */
#include "platform/wavfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace wav {
namespace {

// A file larger than a minute of 96 kHz stereo 32-bit samples, with room for its chunks.
constexpr size_t maxFileBytes = 96000ull * 2 * 4 * 61 + 4096;

// Reads little-endian whatever the host's order. There is no bounds check, so the caller must know
// that at + 4 bytes exist. The casts to unsigned char matter: a negative char would sign-extend
// and fill the higher bytes with ones.
uint32_t get32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t get16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

Read refused(Problem p, std::string why) {
    Read r;
    r.problem = p;
    r.why = std::move(why);
    return r;
}

// One sample of the data as 16 bits.
int16_t sampleAt(std::string_view d, size_t at, int bits, bool isFloat) {
    if (isFloat) {
        uint32_t u = get32(d, at);
        float f;
        std::memcpy(&f, &u, sizeof f);
        // A NaN or an infinity becomes silence, because lround has no usable result for it.
        if (!std::isfinite(f)) return 0;
        // Clamped before scaling: 2.0 would otherwise give 65534, which does not fit 16 bits. 1.0
        // gives 32767 and -1.0 gives -32767.
        float v = std::fmax(-1.0f, std::fmin(1.0f, f));
        return static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    switch (bits) {
        // Samples of 8 bits are unsigned with silence at 128: 0 gives -32768, 128 gives 0 and 255
        // gives 32512.
        case 8: return static_cast<int16_t>((static_cast<unsigned char>(d[at]) - 128) << 8);
        case 16: return static_cast<int16_t>(get16(d, at));
        // Keeps the upper two of the three bytes: 0x123456 is stored as 56 34 12, and reading from
        // the second byte gives 0x1234. The 32-bit case skips two bytes in the same way.
        case 24: return static_cast<int16_t>(get16(d, at + 1));
        default: return static_cast<int16_t>(get16(d, at + 2));
    }
}

}  // namespace

Read parse(std::string_view b, int maxSeconds) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return refused(Problem::notWav, "not a WAV file");
    size_t at = 12;
    bool haveFormat = false;
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    // Each turn needs a whole chunk header, 4 bytes of id and 4 of size; fewer bytes left over at
    // the end are ignored.
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        uint32_t size = get32(b, at + 4);
        size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + size > b.size()) return refused(Problem::notWav, "not a WAV file (its format is cut short)");
            format = get16(b, body);
            channels = get16(b, body + 2);
            rate = get32(b, body + 4);
            bits = get16(b, body + 14);
            // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of its sub-format.
            if (format == 0xfffe && size >= 26) format = get16(b, body + 24);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return refused(Problem::notWav, "not a WAV file (data before its format)");
            bool isFloat = format == 3 && bits == 32;
            if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat)
                return refused(Problem::unreadable, "not PCM or float samples: cannot be played");
            if (channels < 1 || channels > 2) return refused(Problem::unreadable, "not mono or stereo: cannot be played");
            if (rate < 8000 || rate > 96000) return refused(Problem::unreadable, "a rate the card cannot play");
            size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
            size_t bytes = std::min<size_t>(size, b.size() - body);  // a file cut short plays what it has
            // Rounds down, so a partial last frame is dropped: 1003 bytes of 16-bit stereo, 4
            // bytes a frame, give 250 frames.
            size_t frames = bytes / frameBytes;
            if (frames > static_cast<size_t>(maxSeconds) * rate)
                return refused(Problem::tooLong, "longer than " + std::to_string(maxSeconds) + " s");
            Read r;
            r.clip.rate = static_cast<int>(rate);
            r.clip.channels = channels;
            r.clip.samples.reserve(frames * static_cast<size_t>(channels));
            const size_t step = static_cast<size_t>(bits / 8);
            const size_t count = frames * static_cast<size_t>(channels);
            // A plain copy keeps the file's byte order, so it is right only where the host is
            // little-endian too; other hosts go through sampleAt.
            if (bits == 16 && !isFloat && std::endian::native == std::endian::little) {
                // The common case, taken whole: a message starts within milliseconds of its key.
                r.clip.samples.resize(count);
                if (count > 0) std::memcpy(r.clip.samples.data(), b.data() + body, count * 2);
            } else {
                for (size_t i = 0; i < count; ++i) r.clip.samples.push_back(sampleAt(b, body + i * step, bits, isFloat));
            }
            // Reached when the data holds less than one frame, so a Read without a problem has at
            // least one.
            if (r.clip.samples.empty()) return refused(Problem::notWav, "a WAV file without sound");
            return r;
        }
        // Chunks start at even offsets: one of 5 bytes is followed by a pad byte that its size
        // does not count.
        at = body + size + (size & 1);
    }
    return refused(Problem::notWav, "not a WAV file (no sound in it)");
}

Read readFile(const std::string& path, int maxSeconds) {
    // With O_NONBLOCK, opening a pipe that has no writer returns at once instead of waiting; the
    // S_ISREG test then turns it away.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return refused(errno == ENOENT ? Problem::missing : Problem::notWav,
                               errno == ENOENT ? "missing" : std::string("cannot be read: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(Problem::notWav, "not a file");
    }
    if (static_cast<uint64_t>(st.st_size) > maxFileBytes) {
        ::close(fd);
        return refused(Problem::tooLong, "longer than " + std::to_string(maxSeconds) + " s");
    }
    std::string data(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    // One read may return less than asked, so it repeats until the size from fstat is reached or
    // nothing more comes; the resize below drops the unfilled tail.
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    return parse(data, maxSeconds);
}

std::string header(int rate, int channels, uint32_t dataBytes) {
    std::string h = "RIFF";
    // The RIFF size leaves out its own 8 bytes, hence 44 - 8 = 36 plus the data: one second of
    // 48000 Hz mono has 96000 bytes and gives 96036.
    put32(h, 36 + dataBytes);
    h += "WAVEfmt ";
    put32(h, 16);
    put16(h, 1);  // PCM
    put16(h, static_cast<uint32_t>(channels));
    put32(h, static_cast<uint32_t>(rate));
    put32(h, static_cast<uint32_t>(rate * channels * 2));
    put16(h, static_cast<uint32_t>(channels * 2));
    put16(h, 16);
    h += "data";
    put32(h, dataBytes);
    return h;
}

void appendSamples(std::string& out, std::span<const int16_t> samples) {
    out.reserve(out.size() + samples.size() * 2);
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
}

bool writeWhole(const std::string& path, const Clip& clip, std::string& error) {
    std::string bytes = header(clip.rate, clip.channels, static_cast<uint32_t>(clip.samples.size() * 2));
    appendSamples(bytes, clip.samples);
    // Being in the same directory keeps the rename within one file system, and the process id
    // keeps two programs from sharing a temporary file.
    const std::string temp = path + ".tmp-" + std::to_string(getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Synced before the rename, so the name does not come to point at data still unwritten. The
    // first error is the one kept, and any error skips the rename and leaves path as it was.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        error = std::strerror(err);
        return false;
    }
    return true;
}

}  // namespace wav
