// Writes deterministic worst cases for the module search on marked lines:
//   near-misses     lines of about 200 bytes, CR LF, made of nothing but
//                   proper prefixes of module names ("KERNE", "WIN8", "GD")
//                   and the marker "imp": every position starts a near miss
//                   and no module name occurs anywhere;
//   near-miss-line  the same near misses as one single line of SIZE_MIB,
//                   ended by CR LF;
//   zero-ordinals   marked lines, CR LF, holding all thirteen module names,
//                   each followed by '.' and 20 to 60 zeros, so that every
//                   module is found and passed over with ordinal zero.
//   make_hostile near-misses|near-miss-line|zero-ordinals SIZE_MIB OUTPUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char *modules[] = {
    "GDI",  "KERNEL", "USER",  "LZEXPAND", "WIFEMAN", "WIN87EM", "WINNLS",
    "BEEP", "COMM",   "EGCN4", "KEYBOARD", "MOUSE",   "SYSTEM"};
constexpr size_t longest_module = 8;

uint32_t state = 20261220;
uint32_t next_random() {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Buffered output that stops the program on a failed write.
class Output {
public:
  Output(std::FILE *file, const char *path) : file_(file), path_(path) {}
  void put(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= (1u << 20))
      flush();
  }
  void flush() {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) !=
        buffer_.size()) {
      std::perror(path_);
      std::exit(1);
    }
    buffer_.clear();
  }
  void close() {
    flush();
    if (std::fclose(file_) != 0) {
      std::perror(path_);
      std::exit(1);
    }
  }

private:
  std::FILE *file_;
  const char *path_;
  std::string buffer_;
};

// Every proper prefix of two letters or more, and the marker.
std::vector<std::string> near_miss_pieces() {
  std::vector<std::string> pieces;
  for (const char *name : modules)
    for (size_t length = 2; length < std::strlen(name); ++length)
      pieces.emplace_back(name, length);
  return pieces;
}

// Module names by their first letter, for the checks of the joins.
struct NamesByLetter {
  std::vector<std::string_view> names[256];
  NamesByLetter() {
    for (const char *name : modules)
      names[static_cast<unsigned char>(name[0])].emplace_back(name);
  }
};
const NamesByLetter names_by_letter;

bool holds_module(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at)
    for (std::string_view name :
         names_by_letter.names[static_cast<unsigned char>(text[at])])
      if (text.substr(at).starts_with(name))
        return true;
  return false;
}

// Appends near misses to `text` until it is `length` bytes long or more.
// A piece that would complete a module name across the join with the text
// before it ("COM" then "MOUS") is drawn again; one piece in sixteen is the
// marker, which is lower case and so never part of a name.
void append_near_misses(std::string &text, size_t length,
                        const std::vector<std::string> &pieces) {
  while (text.size() < length) {
    const size_t keep = text.size();
    for (;;) {
      if (next_random() % 16 == 0)
        text += "imp";
      else
        text += pieces[next_random() % pieces.size()];
      const size_t from =
          keep > longest_module ? keep - (longest_module - 1) : 0;
      if (!holds_module(std::string_view(text).substr(from)))
        break;
      text.resize(keep);
    }
  }
}

void write_near_misses(Output &out, uint64_t size) {
  const std::vector<std::string> pieces = near_miss_pieces();
  std::string line;
  for (uint64_t written = 0; written < size; written += line.size()) {
    line.clear();
    append_near_misses(line, 180 + next_random() % 40, pieces);
    if (line.find("imp") == std::string::npos)
      line += "imp";
    line += "\r\n";
    out.put(line);
  }
}

void write_near_miss_line(Output &out, uint64_t size) {
  const std::vector<std::string> pieces = near_miss_pieces();
  std::string chunk;
  for (uint64_t written = 0; written + 2 < size;) {
    // Chunks keep the last few bytes of the one before them, so that the
    // joins between chunks are checked like any other.
    const std::string tail =
        chunk.size() < longest_module
            ? chunk
            : chunk.substr(chunk.size() - (longest_module - 1));
    chunk = tail;
    const uint64_t wanted = size - 2 - written;
    append_near_misses(chunk,
                       tail.size() +
                           static_cast<size_t>(wanted < 65536 ? wanted : 65536),
                       pieces);
    out.put(std::string_view(chunk).substr(tail.size()));
    written += chunk.size() - tail.size();
  }
  out.put("imp\r\n");
}

void write_zero_ordinals(Output &out, uint64_t size) {
  std::string line;
  unsigned offset = 0;
  for (uint64_t written = 0; written < size; written += line.size()) {
    char address[32];
    std::snprintf(address, sizeof address, "1000:%04X  call    imp ",
                  offset & 0xffff);
    offset += 5;
    line = address;
    const char *order[std::size(modules)];
    std::copy(std::begin(modules), std::end(modules), order);
    for (size_t i = std::size(order) - 1; i > 0; --i)
      std::swap(order[i], order[next_random() % (i + 1)]);
    for (const char *name : order) {
      line += name;
      line += '.';
      line.append(20 + next_random() % 41, '0');
      line += ' ';
    }
    line.back() = '\r';
    line += '\n';
    out.put(line);
  }
}

} // namespace

int main(int argc, char **argv) {
  void (*write)(Output &, uint64_t) = nullptr;
  if (argc == 4) {
    if (std::strcmp(argv[1], "near-misses") == 0)
      write = write_near_misses;
    else if (std::strcmp(argv[1], "near-miss-line") == 0)
      write = write_near_miss_line;
    else if (std::strcmp(argv[1], "zero-ordinals") == 0)
      write = write_zero_ordinals;
  }
  if (write == nullptr) {
    std::fprintf(stderr, "usage: make_hostile "
                         "near-misses|near-miss-line|zero-ordinals "
                         "SIZE_MIB OUTPUT\n");
    return 2;
  }
  const uint64_t size = std::strtoull(argv[2], nullptr, 10) << 20;
  std::FILE *file = std::fopen(argv[3], "wb");
  if (!file) {
    std::perror(argv[3]);
    return 1;
  }
  Output out(file, argv[3]);
  write(out, size);
  out.close();
  return 0;
}
