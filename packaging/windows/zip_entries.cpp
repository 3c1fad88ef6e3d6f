// Gives every entry of a .zip the mode and owner that a .zip packed on
// Linux has: directories and programs (.exe) 0755, other files 0644, uid
// and gid 0. On Windows, CPack's libarchive takes each mode from the file's
// attributes instead: 0777 for a directory or a program, 0666 otherwise.
// The archive is changed in place, in the central directory's attributes
// and in the Unix extra fields (0x7875) that hold the ids, which no
// checksum covers. usage: zip_entries FILE.zip
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// The little-endian number of Size bytes at at.
template <std::size_t Size>
std::uint32_t get(const std::string &zip, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = Size; i > 0; --i) {
        value = (value << 8U) | static_cast<unsigned char>(zip.at(at + i - 1));
    }
    return value;
}

template <std::size_t Size>
void put(std::string &zip, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < Size; ++i) {
        zip.at(at + i) = static_cast<char>((value >> (8U * i)) & 0xFFU);
    }
}

// Zeroes the ids of each Unix extra field among the fields at [at, end):
// its version, then the uid and the gid, each as a size and that many bytes.
void zero_ids(std::string &zip, std::size_t at, std::size_t end)
{
    while (at + 4 <= end) {
        const std::size_t field_end = at + 4 + get<2>(zip, at + 2);
        if (get<2>(zip, at) == 0x7875) {
            std::size_t id = at + 5;
            for (int n = 0; n < 2 && id < field_end; ++n) {
                const std::size_t id_end = id + 1 + get<1>(zip, id);
                for (std::size_t i = id + 1; i < id_end && i < field_end; ++i) {
                    zip.at(i) = '\0';
                }
                id = id_end;
            }
        }
        at = field_end;
    }
}

bool is_program(const std::string &name)
{
    const std::string suffix = ".exe";
    if (name.size() < suffix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const char c = name.at(name.size() - suffix.size() + i);
        if (c != suffix.at(i) && c != suffix.at(i) - ('a' - 'A')) {
            return false;
        }
    }
    return true;
}

// The entries' modes and ids set; an empty message, or why not.
std::string mend(std::string &zip)
{
    // The end of central directory record: its signature, last in the file
    // but for a comment of up to 65535 bytes.
    const std::size_t record = 22;
    if (zip.size() < record) {
        return "too short for a zip archive";
    }
    std::size_t end = zip.size() - record;
    while (get<4>(zip, end) != 0x06054b50) {
        if (end == 0 || zip.size() - end > record + 0xFFFF) {
            return "no end of central directory record";
        }
        --end;
    }
    const std::uint32_t entries = get<2>(zip, end + 10);
    std::size_t at = get<4>(zip, end + 16);
    if (entries == 0xFFFF || at == 0xFFFFFFFF) {
        return "a zip64 archive, which this does not read";
    }
    for (std::uint32_t n = 0; n < entries; ++n) {
        if (at + 46 > end || get<4>(zip, at) != 0x02014b50) {
            return "central directory entry " + std::to_string(n) +
                   " is not where the directory says";
        }
        const std::size_t name_size = get<2>(zip, at + 28);
        const std::size_t extra_size = get<2>(zip, at + 30);
        const std::size_t comment_size = get<2>(zip, at + 32);
        const std::string name = zip.substr(at + 46, name_size);
        const bool directory = !name.empty() && name.back() == '/';
        const std::uint32_t mode =
            directory ? 040755U : (is_program(name) ? 0100755U : 0100644U);
        // Made by a Unix host, which says the attributes' high half is a
        // mode; the DOS attributes in the low half left empty.
        put<1>(zip, at + 5, 3);
        put<4>(zip, at + 38, mode << 16U);
        const std::size_t extra = at + 46 + name_size;
        zero_ids(zip, extra, extra + extra_size);
        const std::size_t local = get<4>(zip, at + 42);
        if (local + 30 > zip.size() || get<4>(zip, local) != 0x04034b50) {
            return "no local header for " + name;
        }
        const std::size_t local_extra = local + 30 + get<2>(zip, local + 26);
        zero_ids(zip, local_extra, local_extra + get<2>(zip, local + 28));
        at = extra + extra_size + comment_size;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    // main's own array, which only pointers reach
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    const std::vector<std::string> args(argv, argv + argc);
    if (args.size() != 2) {
        std::cerr << "usage: zip_entries FILE.zip\n";
        return 2;
    }
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
        std::cerr << "zip_entries: cannot read " << args[1] << '\n';
        return 1;
    }
    std::string zip((std::istreambuf_iterator<char>(in)),
                    std::istreambuf_iterator<char>());
    in.close();
    std::string why;
    try {
        why = mend(zip);
    } catch (const std::out_of_range &) {
        why = "a field points past the end of the file";
    }
    if (!why.empty()) {
        std::cerr << "zip_entries: " << args[1] << ": " << why << '\n';
        return 1;
    }
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
    out.close();
    if (!out) {
        std::cerr << "zip_entries: cannot write " << args[1] << '\n';
        return 1;
    }
    return 0;
}
