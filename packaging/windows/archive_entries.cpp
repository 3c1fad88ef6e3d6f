// Gives every entry of a .zip or a .tar the mode and owner that Linux's
// CPack gives it: directories 0755, programs 0755 (a name that ends in
// .exe, or one given after the archive), other files 0644, owned by root
// (uid and gid 0, and in a .tar the names root). On Windows, CPack's
// libarchive takes each mode from the file's attributes instead (0777 for
// a directory or a program, 0666 otherwise), and a .tar names no owner.
// The archive is changed in place: a .zip in the central directory's
// attributes and in the Unix extra fields (0x7875) that hold the ids,
// which no checksum covers; a .tar in each header, whose checksum is made
// again. usage: archive_entries ARCHIVE [PROGRAM...], each PROGRAM an
// entry's name as the archive holds it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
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

using names = std::set<std::string>;

bool is_program(const std::string &name, const names &programs)
{
    if (programs.count(name) != 0) {
        return true;
    }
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

// The permission bits of an entry.
std::uint32_t permissions(const std::string &name, bool directory,
                          const names &programs)
{
    return directory || is_program(name, programs) ? 0755U : 0644U;
}

// The .zip's modes and ids set; an empty message, or why not.
std::string mend_zip(std::string &zip, const names &programs)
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
        const std::uint32_t mode = (directory ? 040000U : 0100000U) |
                                   permissions(name, directory, programs);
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

// A .tar's header block and the fields of it that are read or written:
// their offsets and sizes, as POSIX's ustar format places them.
constexpr std::size_t block = 512;
struct field {
    std::size_t at;
    std::size_t size;
};
constexpr field name_field{0, 100};
constexpr field mode_field{100, 8};
constexpr field uid_field{108, 8};
constexpr field gid_field{116, 8};
constexpr field size_field{124, 12};
constexpr field checksum_field{148, 8};
constexpr std::size_t type_at = 156;
constexpr field magic_field{257, 5};
constexpr field uname_field{265, 32};
constexpr field gname_field{297, 32};
constexpr field prefix_field{345, 155};

// A text field, up to its first NUL.
std::string text(const std::string &tar, std::size_t header, field f)
{
    const std::string value = tar.substr(header + f.at, f.size);
    return value.substr(0, value.find('\0'));
}

void put_text(std::string &tar, std::size_t header, field f,
              const std::string &value)
{
    for (std::size_t i = 0; i < f.size; ++i) {
        tar.at(header + f.at + i) = i < value.size() ? value.at(i) : '\0';
    }
}

// An octal number field: digits, perhaps after spaces, ended by a space or
// a NUL; -1 where it holds anything else (such as a number in base 256).
long long octal(const std::string &tar, std::size_t header, field f)
{
    long long value = 0;
    bool digits = false;
    for (std::size_t i = 0; i < f.size; ++i) {
        const char c = tar.at(header + f.at + i);
        if (c >= '0' && c <= '7') {
            value = value * 8 + (c - '0');
            digits = true;
        } else if (c == ' ' && !digits) {
            continue;
        } else if (c == ' ' || c == '\0') {
            break;
        } else {
            return -1;
        }
    }
    return digits ? value : -1;
}

// As libarchive writes an 8-byte field: six digits, filled with zeros,
// then a space and a NUL (for the checksum a NUL and a space).
void put_octal(std::string &tar, std::size_t header, field f,
               std::uint32_t value, char first = ' ', char second = '\0')
{
    const std::size_t digits = f.size - 2;
    for (std::size_t i = digits; i > 0; --i) {
        tar.at(header + f.at + i - 1) = static_cast<char>('0' + (value & 7U));
        value >>= 3U;
    }
    tar.at(header + f.at + digits) = first;
    tar.at(header + f.at + digits + 1) = second;
}

// The sum of the header's bytes, its checksum field counted as spaces.
long long checksum(const std::string &tar, std::size_t header)
{
    long long sum = 0;
    for (std::size_t i = 0; i < block; ++i) {
        const bool in_field = i >= checksum_field.at &&
                              i < checksum_field.at + checksum_field.size;
        sum += in_field ? ' ' : static_cast<unsigned char>(tar.at(header + i));
    }
    return sum;
}

// The path that a pax extended header gives the next entry, or an empty
// one; why not where it sets what this does not rewrite. Each record is
// "LENGTH KEY=VALUE\n".
std::string pax_path(const std::string &records, std::string &why)
{
    std::string path;
    std::size_t at = 0;
    while (at < records.size()) {
        const std::size_t space = records.find(' ', at);
        const std::size_t length =
            space == std::string::npos
                ? 0
                : std::stoul(records.substr(at, space - at));
        if (length == 0 || at + length > records.size()) {
            why = "a pax header whose records are damaged";
            return {};
        }
        const std::string record =
            records.substr(space + 1, at + length - space - 2);
        const std::string key = record.substr(0, record.find('='));
        if (key == "path") {
            path = record.substr(key.size() + 1);
        } else if (key == "uid" || key == "gid" || key == "uname" ||
                   key == "gname") {
            why = "a pax header that sets " + key +
                  ", which this does not rewrite";
            return {};
        }
        at += length;
    }
    return path;
}

// The .tar's modes and owners set; an empty message, or why not.
std::string mend_tar(std::string &tar, const names &programs)
{
    std::string long_name;
    for (std::size_t header = 0;;) {
        if (header + block > tar.size()) {
            return "no end of archive";
        }
        if (tar.find_first_not_of('\0', header) >= header + block) {
            return {};
        }
        if (text(tar, header, magic_field) != "ustar") {
            return "the header at byte " + std::to_string(header) +
                   " is not a ustar header";
        }
        const long long size = octal(tar, header, size_field);
        if (size < 0 ||
            octal(tar, header, checksum_field) != checksum(tar, header)) {
            return "the header at byte " + std::to_string(header) +
                   " is damaged";
        }
        const std::size_t data = header + block;
        const std::size_t next =
            data + (static_cast<std::size_t>(size) + block - 1) / block * block;
        if (next > tar.size()) {
            return "an entry runs past the end of the file";
        }
        const char type = tar.at(header + type_at);
        std::string name = text(tar, header, name_field);
        std::string prefix = text(tar, header, prefix_field);
        if (!prefix.empty()) {
            name.insert(0, prefix += '/');
        }
        bool directory = false;
        if (type == 'x') {
            std::string why;
            long_name =
                pax_path(tar.substr(data, static_cast<std::size_t>(size)), why);
            if (!why.empty()) {
                return why;
            }
        } else if (type == '0' || type == '\0' || type == '5') {
            if (!long_name.empty()) {
                name = long_name;
                long_name.clear();
            }
            directory = type == '5';
        } else {
            return std::string("an entry of type ") + type +
                   ", which this does not mend: " + name;
        }
        put_octal(tar, header, mode_field,
                  permissions(name, directory, programs));
        put_octal(tar, header, uid_field, 0);
        put_octal(tar, header, gid_field, 0);
        put_text(tar, header, uname_field, "root");
        put_text(tar, header, gname_field, "root");
        put_octal(tar, header, checksum_field,
                  static_cast<std::uint32_t>(checksum(tar, header)), '\0', ' ');
        header = next;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // main's own array, which only pointers reach
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    const std::vector<std::string> args(argv, argv + argc);
    if (args.size() < 2) {
        std::cerr << "usage: archive_entries ARCHIVE [PROGRAM...]\n";
        return 2;
    }
    const names programs(args.begin() + 2, args.end());
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
        std::cerr << "archive_entries: cannot read " << args[1] << '\n';
        return 1;
    }
    std::string archive((std::istreambuf_iterator<char>(in)),
                        std::istreambuf_iterator<char>());
    in.close();
    std::string why;
    try {
        const bool tar =
            archive.size() >= block && text(archive, 0, magic_field) == "ustar";
        why = tar ? mend_tar(archive, programs) : mend_zip(archive, programs);
    } catch (const std::out_of_range &) {
        why = "a field points past the end of the file";
    } catch (const std::invalid_argument &) {
        why = "a pax header whose records are damaged";
    }
    if (!why.empty()) {
        std::cerr << "archive_entries: " << args[1] << ": " << why << '\n';
        return 1;
    }
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    out.close();
    if (!out) {
        std::cerr << "archive_entries: cannot write " << args[1] << '\n';
        return 1;
    }
    return 0;
}
