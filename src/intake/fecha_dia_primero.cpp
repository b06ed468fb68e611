#include "intake/fecha_dia_primero.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "base/cell.h"
#include "base/text.h"

namespace vt {
namespace {

// ---- Tokens ----------------------------------------------------------------

enum class TokenKind : uint8_t { kNumber, kWord, kSymbol, kSpace };

struct Token {
  TokenKind kind = TokenKind::kSpace;
  std::string_view text;
  int value = 0;    // kNumber (texts of more than 9 digits never form a date)
  char symbol = 0;  // kSymbol
};

// Dates with a weekday, a long month name and a time stay well below this.
constexpr size_t kMaxTokens = 32;

struct Tokens {
  std::array<Token, kMaxTokens> items;
  size_t size = 0;
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}
bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool tokenize(std::string_view s, Tokens& out) {
  size_t i = 0;
  while (i < s.size()) {
    if (out.size == kMaxTokens) return false;
    Token& t = out.items[out.size++];
    size_t start = i;
    char c = s[i];
    if (is_digit(c)) {
      t.kind = TokenKind::kNumber;
      while (i < s.size() && is_digit(s[i])) {
        if (i - start < 9) t.value = t.value * 10 + (s[i] - '0');
        ++i;
      }
    } else if (is_letter(c)) {
      t.kind = TokenKind::kWord;
      while (i < s.size() && is_letter(s[i])) ++i;
    } else if (is_blank(c)) {
      t.kind = TokenKind::kSpace;
      while (i < s.size() && is_blank(s[i])) ++i;
    } else {
      t.kind = TokenKind::kSymbol;
      t.symbol = c;
      ++i;
    }
    t.text = s.substr(start, i - start);
  }
  return true;
}

// ASCII letters compared without case; other bytes exactly.
bool word_is(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

bool word_in(std::string_view word, std::initializer_list<std::string_view> list) {
  for (std::string_view w : list) {
    if (word_is(word, w)) return true;
  }
  return false;
}

// Month 1..12 of a Spanish or English month name, full or abbreviated; 0 if none.
int month_of(std::string_view word) {
  struct Name {
    std::string_view name;
    int month;
  };
  static constexpr Name kNames[] = {
      {"enero", 1},      {"ene", 1},        {"january", 1},   {"jan", 1},        {"febrero", 2},
      {"feb", 2},        {"february", 2},   {"marzo", 3},     {"mar", 3},        {"march", 3},
      {"abril", 4},      {"abr", 4},        {"april", 4},     {"apr", 4},        {"mayo", 5},
      {"may", 5},        {"junio", 6},      {"jun", 6},       {"june", 6},       {"julio", 7},
      {"jul", 7},        {"july", 7},       {"agosto", 8},    {"ago", 8},        {"august", 8},
      {"aug", 8},        {"septiembre", 9}, {"setiembre", 9}, {"sep", 9},        {"sept", 9},
      {"set", 9},        {"september", 9},  {"octubre", 10},  {"oct", 10},       {"october", 10},
      {"noviembre", 11}, {"nov", 11},       {"november", 11}, {"diciembre", 12}, {"dic", 12},
      {"december", 12},  {"dec", 12},
  };
  for (const Name& n : kNames) {
    if (word_is(word, n.name)) return n.month;
  }
  return 0;
}

bool is_weekday(std::string_view word) {
  return word_in(word, {"lunes",    "martes", "miércoles", "miercoles", "jueves",  "viernes",
                        "sábado",   "sabado", "domingo",   "monday",    "tuesday", "wednesday",
                        "thursday", "friday", "saturday",  "sunday",    "mon",     "tue",
                        "wed",      "thu",    "fri",       "sat",       "sun"});
}

// ---- Parser ----------------------------------------------------------------

struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
};

struct Hms {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Parser {
 public:
  explicit Parser(const Tokens& tokens) : t_(tokens) {}

  std::optional<DateTime> parse() {
    skip_weekday();
    std::optional<Ymd> date = parse_date();
    if (!date) return std::nullopt;
    Hms time;
    if (!at_end()) {
      std::optional<Hms> read = parse_time();
      if (!read || !at_end()) return std::nullopt;
      time = *read;
    }
    return DateTime::from_civil(date->year, date->month, date->day, time.hour, time.minute,
                                time.second);
  }

 private:
  bool at_end() const { return i_ >= t_.size; }
  const Token* peek(size_t ahead = 0) const {
    return i_ + ahead < t_.size ? &t_.items[i_ + ahead] : nullptr;
  }
  bool next_is(TokenKind kind, size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return t && t->kind == kind;
  }
  bool next_is_symbol(char c, size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return t && t->kind == TokenKind::kSymbol && t->symbol == c;
  }
  bool eat_symbol(char c) {
    if (!next_is_symbol(c)) return false;
    ++i_;
    return true;
  }
  bool eat_space() {
    if (!next_is(TokenKind::kSpace)) return false;
    ++i_;
    return true;
  }
  bool eat_word(std::initializer_list<std::string_view> words) {
    if (!next_is(TokenKind::kWord) || !word_in(peek()->text, words)) return false;
    ++i_;
    return true;
  }

  // A number of `min_digits` to `max_digits` digits.
  std::optional<int> eat_number(size_t min_digits, size_t max_digits) {
    if (!next_is(TokenKind::kNumber)) return std::nullopt;
    const Token& t = *peek();
    if (t.text.size() < min_digits || t.text.size() > max_digits) return std::nullopt;
    ++i_;
    return t.value;
  }

  // Four-digit years as they are; two-digit years on the strptime pivot.
  std::optional<int> eat_year() {
    if (!next_is(TokenKind::kNumber)) return std::nullopt;
    size_t digits = peek()->text.size();
    if (digits != 2 && digits != 4) return std::nullopt;
    int value = peek()->value;
    ++i_;
    if (digits == 2) return value <= 68 ? 2000 + value : 1900 + value;
    return value;
  }

  int eat_month_name() {
    if (!next_is(TokenKind::kWord)) return 0;
    int month = month_of(peek()->text);
    if (month != 0) ++i_;
    return month;
  }

  // "5th", "1st": an English ordinal suffix glued to the day.
  void skip_ordinal() { eat_word({"st", "nd", "rd", "th"}); }

  // What may stand between the parts of a date with a month name: blanks,
  // punctuation and the words of "5 de marzo de 2024" or "5th of March".
  void skip_gap() {
    for (int n = 0; n < 6; ++n) {
      if (eat_space() || eat_symbol('-') || eat_symbol('/') || eat_symbol('.') || eat_symbol(',') ||
          eat_word({"de", "del", "of"})) {
        continue;
      }
      return;
    }
  }

  void skip_weekday() {
    if (next_is(TokenKind::kWord) && is_weekday(peek()->text)) {
      ++i_;
      eat_symbol(',');
      eat_space();
    }
  }

  std::optional<Ymd> parse_date() {
    if (next_is(TokenKind::kWord)) return parse_month_first();
    if (!next_is(TokenKind::kNumber)) return std::nullopt;
    const Token* sep = peek(1);
    if (sep && sep->kind == TokenKind::kSymbol && next_is(TokenKind::kNumber, 2) &&
        next_is_symbol(sep->symbol, 3) && next_is(TokenKind::kNumber, 4)) {
      return parse_numeric();
    }
    return parse_day_first_named();
  }

  // d/m/y (or y/m/d) with the same separator twice.
  std::optional<Ymd> parse_numeric() {
    char sep = peek(1)->symbol;
    if (sep != '/' && sep != '-' && sep != '.') return std::nullopt;
    if (peek()->text.size() == 4) {
      Ymd d;
      d.year = *eat_number(4, 4);
      ++i_;
      std::optional<int> month = eat_number(1, 2);
      if (!month || !eat_symbol(sep)) return std::nullopt;
      std::optional<int> day = eat_number(1, 2);
      if (!day) return std::nullopt;
      d.month = *month;
      d.day = *day;
      return valid(d);
    }
    std::optional<int> first = eat_number(1, 2);
    if (!first || !eat_symbol(sep)) return std::nullopt;
    std::optional<int> second = eat_number(1, 2);
    if (!second || !eat_symbol(sep)) return std::nullopt;
    std::optional<int> year = eat_year();
    if (!year) return std::nullopt;
    if (auto day_first = valid(Ymd{*year, *second, *first})) return day_first;
    return valid(Ymd{*year, *first, *second});
  }

  // 5 de marzo de 2024, 05-mar-2024, 2024-mar-05.
  std::optional<Ymd> parse_day_first_named() {
    bool year_first = peek()->text.size() == 4;
    std::optional<int> first = year_first ? eat_number(4, 4) : eat_number(1, 2);
    if (!first) return std::nullopt;
    if (!year_first) skip_ordinal();
    skip_gap();
    int month = eat_month_name();
    if (month == 0) return std::nullopt;
    skip_gap();
    if (year_first) {
      std::optional<int> day = eat_number(1, 2);
      if (!day) return std::nullopt;
      skip_ordinal();
      return valid(Ymd{*first, month, *day});
    }
    std::optional<int> year = eat_year();
    if (!year) return std::nullopt;
    return valid(Ymd{*year, month, *first});
  }

  // March 5, 2024; mar 5 2024; marzo 5 de 2024.
  std::optional<Ymd> parse_month_first() {
    int month = eat_month_name();
    if (month == 0) return std::nullopt;
    skip_gap();
    std::optional<int> day = eat_number(1, 2);
    if (!day) return std::nullopt;
    skip_ordinal();
    skip_gap();
    std::optional<int> year = eat_year();
    if (!year) return std::nullopt;
    return valid(Ymd{*year, month, *day});
  }

  static std::optional<Ymd> valid(Ymd d) {
    if (d.year < 1 || d.year > 9999 || !is_valid_date(d.year, d.month, d.day)) return std::nullopt;
    return d;
  }

  // Blanks, a comma or "T" and then hh:mm[:ss[.fff]] [am|pm].
  std::optional<Hms> parse_time() {
    bool separated = eat_word({"t"});
    if (!separated) {
      separated = eat_symbol(',');
      separated = eat_space() || separated;
    }
    if (!separated) return std::nullopt;
    Hms t;
    std::optional<int> hour = eat_number(1, 2);
    if (!hour || !eat_symbol(':')) return std::nullopt;
    std::optional<int> minute = eat_number(2, 2);
    if (!minute) return std::nullopt;
    t.hour = *hour;
    t.minute = *minute;
    if (eat_symbol(':')) {
      std::optional<int> second = eat_number(2, 2);
      if (!second) return std::nullopt;
      t.second = *second;
      if (next_is(TokenKind::kNumber, 1) && (eat_symbol('.') || eat_symbol(','))) ++i_;
    }
    eat_space();
    int meridiem = eat_meridiem();  // 0 none, 1 am, 2 pm
    if (meridiem != 0) {
      if (t.hour < 1 || t.hour > 12) return std::nullopt;
      t.hour = t.hour % 12 + (meridiem == 2 ? 12 : 0);
    }
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
  }

  // "am", "pm", "a.m.", "p. m." in any case.
  int eat_meridiem() {
    if (!next_is(TokenKind::kWord)) return 0;
    std::string_view w = peek()->text;
    if (word_is(w, "am") || word_is(w, "pm")) {
      ++i_;
      eat_symbol('.');
      return word_is(w, "am") ? 1 : 2;
    }
    if ((word_is(w, "a") || word_is(w, "p")) && next_is_symbol('.', 1)) {
      size_t m = next_is(TokenKind::kSpace, 2) ? 3 : 2;
      const Token* after = peek(m);
      if (after && after->kind == TokenKind::kWord && word_is(after->text, "m")) {
        i_ += m + 1;
        eat_symbol('.');
        return word_is(w, "a") ? 1 : 2;
      }
    }
    return 0;
  }

  const Tokens& t_;
  size_t i_ = 0;
};

// "dd/mm/yyyy" (or with '-' or '.'), by far the most common form in a
// workbook, read directly: the same result as the parser's, far cheaper.
// Nothing when the text has another form.
std::optional<std::optional<DateTime>> dd_mm_yyyy(std::string_view s) {
  if (s.size() != 10 || s[2] != s[5] || (s[2] != '/' && s[2] != '-' && s[2] != '.')) {
    return std::nullopt;
  }
  int digits[8];
  int n = 0;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!is_digit(s[i])) return std::nullopt;
    digits[n++] = s[i] - '0';
  }
  const int first = digits[0] * 10 + digits[1], second = digits[2] * 10 + digits[3];
  const int year = digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7];
  if (year < 1) return std::optional<DateTime>{};
  if (is_valid_date(year, second, first)) return DateTime::from_civil(year, second, first);
  if (is_valid_date(year, first, second)) return DateTime::from_civil(year, first, second);
  return std::optional<DateTime>{};
}

}  // namespace

std::optional<DateTime> leer_fecha_dia_primero(std::string_view texto) {
  texto = trim(texto);
  if (std::optional<std::optional<DateTime>> quick = dd_mm_yyyy(texto)) return *quick;
  Tokens tokens;
  if (!tokenize(texto, tokens) || tokens.size == 0) return std::nullopt;
  return Parser(tokens).parse();
}

std::optional<DateTime> leer_fecha_celda(const CellRef& celda) {
  switch (celda.type) {
    case CellType::kDateTime:
      return celda.date_time;
    case CellType::kText:
      return leer_fecha_dia_primero(celda.text);
    case CellType::kNumber: {
      // A plain number here is a date the sheet does not format as one. The
      // serial is rounded before its range is judged, as in every reader.
      static const DateTime kPrimerDia = *DateTime::from_civil(1900, 1, 1);
      std::optional<DateTime> fecha = DateTime::from_serial(celda.number);
      if (fecha && *fecha >= kPrimerDia) return fecha;
      return std::nullopt;
    }
    case CellType::kEmpty:
    case CellType::kBoolean:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vt
