// Reading and writing field values of data files.

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/EngineState.h"

namespace engine {

using json = nlohmann::json;

namespace {
// Signed, unsigned and floating numbers all take the default branch, so 3 and 3.5 are both
// reported as "a number".
const char* kindOf(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        default: return "a number";
    }
}
}  // namespace

namespace detail {

// FieldReader::fail must not return: control that ran past it would reach __builtin_unreachable,
// which is undefined behaviour. The readers below depend on this too, since they use a value
// straight after the check that could have failed.
void failType(FieldReader& r, const char* expected) {
    r.fail(std::string("expected ") + expected);
    __builtin_unreachable();
}

// The message gives the kind of the value and not its content, so a long list or object does not
// end up in it.
[[noreturn]] static void failGot(FieldReader& r, const char* expected, const json& v) {
    r.fail(std::string("expected ") + expected + ", got " + kindOf(v));
    __builtin_unreachable();
}

bool readBool(const json& v, FieldReader& r) {
    if (!v.is_boolean()) failGot(r, "true or false", v);
    return v.get<bool>();
}

// Whole numbers are accepted and converted, exactly up to 2^53 in magnitude. Infinity and NaN pass
// through when the reader does not check values.
double readNumber(const json& v, FieldReader& r) {
    if (!v.is_number()) failGot(r, "a number", v);
    double d = v.get<double>();
    if (!std::isfinite(d) && r.checksValues()) r.fail("expected a finite number, got " + v.dump());
    return d;
}

// A wrong type or a fraction is refused whether or not the reader checks values; the limits `min`
// and `max` apply only when it does.
long long readInteger(const json& v, FieldReader& r, long long min, long long max) {
    long long i = 0;
    // Tested first because is_number_integer is also true for unsigned values, and reading a large
    // one as long long would turn it negative before the range check.
    if (v.is_number_unsigned()) {
        auto u = v.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
            // With checks off the value wraps, so 18446744073709551615 comes back as -1.
            if (!r.checksValues()) return static_cast<long long>(u);
            r.fail("the whole number " + v.dump() + " is out of range (" + std::to_string(min) + " to " +
                   std::to_string(max) + ")");
        }
        i = static_cast<long long>(u);
    } else if (v.is_number_integer()) {
        i = v.get<long long>();
    } else if (v.is_number_float()) {
        // The bounds test is a negated "inside" test, so NaN fails it as well, and it comes before
        // the cast. 3.0 is read as 3; 3.5 truncates to 3, no longer matches and is refused.
        double d = v.get<double>();
        // 2^63 bounds what converts to long long without undefined behaviour.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) ||
            d != static_cast<double>(static_cast<long long>(d)))
            r.fail("expected a whole number, got " + v.dump());
        i = static_cast<long long>(d);
    } else {
        failGot(r, "a whole number", v);
    }
    if ((i < min || i > max) && r.checksValues())
        r.fail("the whole number " + v.dump() + " is out of range (" + std::to_string(min) + " to " +
               std::to_string(max) + ")");
    return i;
}

// Returns an empty string when all values pass, otherwise the problem with the first bad one. The
// maximum is inclusive; the minimum is too unless minExclusive is set, so 0 with an exclusive
// minimum of 0 is refused.
std::string checkRange(const double* values, int count, const FieldRange& range) {
    for (int i = 0; i < count; ++i) {
        double d = values[i];
        // Written as negated comparisons so that NaN, which compares false with everything, counts
        // as too low.
        bool low = range.minExclusive ? !(d > range.min) : !(d >= range.min);
        if (!low && d <= range.max) continue;
        std::ostringstream bound;
        // A maximum of 1e308 or more is treated as no upper limit in the wording, and just the
        // minimum is named.
        if (range.max < 1e308)
            bound << "between " << range.min << " and " << range.max;
        else
            bound << (range.minExclusive ? "above " : "at least ") << range.min;
        std::ostringstream got;
        got << d;
        return "must be " + bound.str() + ", got " + got.str();
    }
    return {};
}

// The value is stored in the member before it is checked, so a refused value has already replaced
// the old one when fail is called.
void readSlot(const FieldSlot& slot, const json& v, FieldReader& r) {
    slot.read(v, slot.member, r);
    if (slot.checkRange && r.checksValues()) {
        std::string problem = slot.checkRange(slot.member, slot.range);
        if (!problem.empty()) r.fail(problem);
    }
    if (slot.checkText && r.checksValues()) {
        // The pointer is cast without a check: checkText may be set only on a slot whose member is
        // a std::string.
        std::string problem = slot.checkText(*static_cast<const std::string*>(slot.member));
        if (!problem.empty()) r.fail(problem);
    }
}


std::string readString(const json& v, FieldReader& r) {
    if (!v.is_string()) failGot(r, "a string", v);
    return v.get<std::string>();
}

// `out` needs room for `count` values. The length is checked before the first write, but the
// elements are checked one at a time, so earlier ones are already stored when a later one fails.
void readNumbers(const json& v, double* out, int count, FieldReader& r) {
    if (!v.is_array() || static_cast<int>(v.size()) != count)
        r.fail("expected a list of " + std::to_string(count) + " numbers, got " + v.dump());
    for (int i = 0; i < count; ++i) {
        if (!v[static_cast<size_t>(i)].is_number())
            r.fail("expected a list of " + std::to_string(count) + " numbers, got " + v.dump());
        out[i] = v[static_cast<size_t>(i)].get<double>();
        if (!std::isfinite(out[i]) && r.checksValues())
            r.fail("expected a list of " + std::to_string(count) + " finite numbers, got " + v.dump());
    }
}

void writeBool(json& v, bool b) { v = b; }
void writeNumber(json& v, double d) { v = d; }
void writeInteger(json& v, long long i) { v = i; }
void writeString(json& v, const std::string& s) { v = s; }
void writeNumbers(json& v, const double* in, int count) {
    // Assigned before the loop so that a count of zero writes an empty list, and whatever v held
    // is dropped.
    v = json::array();
    for (int i = 0; i < count; ++i) v.push_back(in[i]);
}

// Accepts the position or the exact, case-sensitive name: with two names, 1 and the second name
// both give 1, while 2 or 1.0 fails with the list of options.
int readEnumName(const json& v, const char* const* names, int count, FieldReader& r) {
    if (v.is_number_integer()) {
        // An unsigned value too large for long long turns negative here, so the lower bound
        // refuses it.
        long long i = v.get<long long>();
        if (i >= 0 && i < count) return static_cast<int>(i);
    } else if (v.is_string()) {
        for (int i = 0; i < count; ++i)
            if (v.get<std::string>() == names[i]) return i;
    }
    std::string options;
    for (int i = 0; i < count; ++i) options += (i ? ", " : "") + std::string(names[i]);
    r.fail("expected one of " + options + ", got " + v.dump());
    __builtin_unreachable();
}

// Null means that the reference names no component, which the caller can handle in its own way;
// naming one the object lacks is a failure. The type name must match exactly, and the first match
// in component order wins.
Component* findComponentNamed(SceneObject& object, const json& refValue, FieldReader& r) {
    if (!refValue.is_object() || !refValue.contains("component")) return nullptr;
    const json& name = refValue["component"];
    if (!name.is_string()) r.fail("\"component\" must name a component type");
    for (Component* c : object.components())
        if (c->type().name == name.get<std::string>()) return c;
    r.fail("object '" + std::string(object.name()) + "' has no component " + name.get<std::string>());
    __builtin_unreachable();
}

// The pointer leads into v and lasts only as long as that element does. A key that holds a JSON
// null gives a pointer to that null, not nullptr.
const json* member(const json& v, const char* key) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

// The list's type is hidden behind the two callbacks. resize runs first, so `element` can write to
// index i directly. While the third element is read the reader's path ends in [2]; a failure
// leaves before popPath.
void readList(const json& v, FieldReader& r, void* list, void (*resize)(void*, size_t),
              void (*element)(const json&, void*, size_t, FieldReader&)) {
    if (!v.is_array()) failGot(r, "a list", v);
    resize(list, v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        r.pushPath("[" + std::to_string(i) + "]");
        element(v[i], list, i, r);
        r.popPath();
    }
}

void writeList(json& v, size_t n, const void* list, void (*element)(json&, const void*, size_t, FieldWriter&),
               FieldWriter& w) {
    v = json::array();
    for (size_t i = 0; i < n; ++i) {
        // A fresh value for each element, so nothing carries over from the one before.
        json e;
        element(e, list, i, w);
        v.push_back(std::move(e));
    }
}

namespace {
// Visitor that `describe` calls once per field of a record. A field absent from the data keeps the
// value the record already has, and `matched` counts the fields found so that readRecord can
// notice leftover keys.
struct RecordReadFields : Fields {
    const json& data;
    FieldReader& reader;
    size_t matched = 0;
    RecordReadFields(const json& d, FieldReader& r) : data(d), reader(r) {}
    void visit(const char* name, const FieldSlot& slot) override {
        auto it = data.find(name);
        if (it == data.end()) return;
        ++matched;
        reader.pushPath(std::string(".") + name);
        readSlot(slot, *it, reader);
        reader.popPath();
    }
};
// Ignores the slots, so running `describe` with it touches no field values.
struct NameCollector : Fields {
    std::vector<std::string> names;
    void visit(const char* name, const FieldSlot&) override { names.emplace_back(name); }
};
struct RecordWriteFields : Fields {
    json& out;
    FieldWriter& writer;
    RecordWriteFields(json& o, FieldWriter& w) : out(o), writer(w) {}
    void visit(const char* name, const FieldSlot& slot) override { slot.write(out[name], slot.member, writer); }
};
}  // namespace

void readRecord(const json& v, FieldReader& r, void (*describe)(void*, Fields&), void* rec) {
    if (!v.is_object()) failGot(r, "an object of fields", v);
    RecordReadFields f(v, r);
    describe(rec, f);
    // If three keys are present and two matched, one is unknown. Only then is `describe` run again
    // to collect the names for the message, so a record without unknown keys takes a single pass.
    if (f.matched != v.size()) {
        NameCollector names;
        describe(rec, names);
        for (auto& [key, value] : v.items()) {
            if (std::find(names.names.begin(), names.names.end(), key) == names.names.end()) {
                std::string known;
                for (auto& n : names.names) known += (known.empty() ? "" : ", ") + n;
                r.fail("unknown field '" + key + "' (known: " + known + ")");
            }
        }
    }
}

void writeRecord(json& v, FieldWriter& w, void (*describe)(void*, Fields&), const void* rec) {
    v = json::object();
    RecordWriteFields f(v, w);
    // The cast lets reading and writing share one `describe` function; RecordWriteFields merely
    // hands each member to slot.write.
    describe(const_cast<void*>(rec), f);
}

}  // namespace detail

void FieldCodec<Color>::read(const json& v, Color& m, FieldReader& r) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) r.fail("expected a colour [r, g, b] or [r, g, b, a], got " + v.dump());
    // Alpha starts at 1, so the three-number colour [1, 0.5, 0] is read as opaque.
    double c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) r.fail("expected a colour [r, g, b] or [r, g, b, a], got " + v.dump());
        c[i] = v[i].get<double>();
        // Components above 1 are HDR colours (lamps that glow); only what a float cannot hold is refused.
        if (r.checksValues() && !(std::fabs(c[i]) <= 3.0e38))
            r.fail("expected a colour of finite numbers, got " + v.dump());
    }
    m = Color(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3]));
}

void FieldCodec<Color>::write(json& v, const Color& m, FieldWriter&) { v = json::array({m.r, m.g, m.b, m.a}); }

// A null clears the path, and write turns an empty path back into null, so "no template" survives
// a round trip. An empty path is not passed to checkTemplate.
void FieldCodec<TemplateRef>::read(const json& v, TemplateRef& m, FieldReader& r) {
    if (v.is_null()) {
        m.path.clear();
        return;
    }
    m.path = detail::readString(v, r);
    if (!m.path.empty()) r.checkTemplate(m.path);
}

void FieldCodec<TemplateRef>::write(json& v, const TemplateRef& m, FieldWriter&) {
    v = m.path.empty() ? json(nullptr) : json(m.path);
}

}  // namespace engine
