#pragma once
// Field lists: each component (and each plain record) lists its fields once,
//
//     void describe(engine::Fields& f) override {
//         f("maximumSpeed", maximumSpeed);
//         f("target", target);
//     }
//
// and the scene loader, the copier and the debug dump all use that list.
// Components never parse data files themselves; the codecs below do.

#include <array>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace engine {

class FieldReader;
class FieldWriter;

/// Turns one field type into data-file values and back. Specialised for every
/// type a field may have; the engine provides numbers, text, vectors, colours,
/// rotations (as Euler angles), references, enums, lists and nested records.
template <class T, class Enable = void>
struct FieldCodec;

/// The values a number field (or each component of a vector field) may take in data
/// files, for sizes, masses and the like that make no sense below a bound:
///     f("mass", mass, engine::above(0));   // kg
///     f("radius", radius, engine::atLeast(0));
struct FieldRange {
    double min = -1e308;
    double max = 1e308;
    bool minExclusive = false;
};
/// `value >= min`.
constexpr FieldRange atLeast(double min) { return {min, 1e308, false}; }
/// `value > min`.
constexpr FieldRange above(double min) { return {min, 1e308, true}; }
/// `min <= value <= max`.
constexpr FieldRange between(double min, double max) { return {min, max, false}; }

namespace detail {
/// The message for a value outside `range`, or empty when it is inside.
std::string checkRange(const double* values, int count, const FieldRange& range);

template <class T>
std::string checkMember(const void* member, const FieldRange& range) {
    const T& m = *static_cast<const T*>(member);
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        double d = static_cast<double>(m);
        return checkRange(&d, 1, range);
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return checkRange(&m.x, 3, range);
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return checkRange(&m.x, 2, range);
    } else {
        static_assert(!sizeof(T*), "a range applies to number and vector fields only");
        return {};
    }
}
}  // namespace detail

/// Type-erased access to one member, handed to a field visitor.
struct FieldSlot {
    void* member;
    void (*read)(const nlohmann::json& value, void* member, FieldReader& reader);
    void (*write)(nlohmann::json& value, const void* member, FieldWriter& writer);
    /// Set for fields declared with a range: the message for a value outside it, or empty.
    std::string (*checkRange)(const void* member, const FieldRange& range) = nullptr;
    FieldRange range{};
    /// Set for text fields declared with a check: the message for a value it refuses, or empty.
    std::string (*checkText)(const std::string& value) = nullptr;
};

class Fields {
public:
    virtual ~Fields() = default;
    template <class T>
    void operator()(const char* name, T& member) {
        visit(name, FieldSlot{&member,
                              [](const nlohmann::json& v, void* m, FieldReader& r) {
                                  FieldCodec<T>::read(v, *static_cast<T*>(m), r);
                              },
                              [](nlohmann::json& v, const void* m, FieldWriter& w) {
                                  FieldCodec<T>::write(v, *static_cast<const T*>(m), w);
                              }});
    }
    /// A number or vector field whose values in data files must lie in `range`.
    template <class T>
    void operator()(const char* name, T& member, FieldRange range) {
        visit(name, FieldSlot{&member,
                              [](const nlohmann::json& v, void* m, FieldReader& r) {
                                  FieldCodec<T>::read(v, *static_cast<T*>(m), r);
                              },
                              [](nlohmann::json& v, const void* m, FieldWriter& w) {
                                  FieldCodec<T>::write(v, *static_cast<const T*>(m), w);
                              },
                              &detail::checkMember<T>, range});
    }
    /// A text field whose values in data files `check` accepts (it returns empty) or
    /// refuses (it returns the reason): a font name, a path that must exist.
    template <class S>
        requires std::is_same_v<S, std::string>  // a template only so the codec below is complete when used
    void operator()(const char* name, S& member, std::string (*check)(const std::string&)) {
        FieldSlot slot{&member,
                       [](const nlohmann::json& v, void* m, FieldReader& r) {
                           FieldCodec<S>::read(v, *static_cast<S*>(m), r);
                       },
                       [](nlohmann::json& v, const void* m, FieldWriter& w) {
                           FieldCodec<S>::write(v, *static_cast<const S*>(m), w);
                       }};
        slot.checkText = check;
        visit(name, slot);
    }
    virtual void visit(const char* name, const FieldSlot& slot) = 0;
};

/// Names of an enum's values in order from 0, for data files that spell them out:
///     template <> struct engine::EnumNames<Mode> { static constexpr std::array names{"OneWay", "TwoWay"}; };
/// Without a specialisation, enums are read and written as integers.
template <class E>
struct EnumNames;

/// A reference to a template file by its content path ("templates/TrafficCar1").
struct TemplateRef {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

/// Reads values while loading or copying; resolves references and reports errors.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    /// Stops the load with a message naming the field; never returns.
    [[noreturn]] virtual void fail(std::string_view message) = 0;
    /// The object that {"ref": ...} names, or nullptr for null. Fails on a dangling id.
    virtual SceneObject* resolveObject(const nlohmann::json& value) = 0;
    /// Checks that a template path exists; fails otherwise.
    virtual void checkTemplate(const std::string& path) = 0;
    /// Pushes a path element for error messages (list index, nested field).
    virtual void pushPath(std::string_view element) = 0;
    virtual void popPath() = 0;
    /// True when values come from a data file and are checked (finite numbers, declared
    /// ranges); false for copies of live objects, which keep whatever the object holds.
    virtual bool checksValues() const { return true; }
};

/// Writes values while copying or dumping.
class FieldWriter {
public:
    virtual ~FieldWriter() = default;
    virtual void writeObject(nlohmann::json& value, const SceneObject* target) = 0;
};

namespace detail {
// Implemented in the engine; kept out of line so this header stays light.
[[noreturn]] void failType(FieldReader& r, const char* expected);
bool readBool(const nlohmann::json& v, FieldReader& r);
double readNumber(const nlohmann::json& v, FieldReader& r);
long long readInteger(const nlohmann::json& v, FieldReader& r, long long min, long long max);
/// The bounds of an integer type as long long; unsigned values above LLONG_MAX are not
/// written by data files, so the cap keeps the bound representable.
template <class T>
constexpr long long lowestOf() {
    return static_cast<long long>(std::numeric_limits<T>::min());
}
template <class T>
constexpr long long highestOf() {
    constexpr auto max = static_cast<unsigned long long>(std::numeric_limits<T>::max());
    return max > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
               ? std::numeric_limits<long long>::max()
               : static_cast<long long>(max);
}
/// Reads one field through its slot and checks its declared range.
void readSlot(const FieldSlot& slot, const nlohmann::json& v, FieldReader& r);
std::string readString(const nlohmann::json& v, FieldReader& r);
void readNumbers(const nlohmann::json& v, double* out, int count, FieldReader& r);
void writeBool(nlohmann::json& v, bool b);
void writeNumber(nlohmann::json& v, double d);
void writeInteger(nlohmann::json& v, long long i);
void writeString(nlohmann::json& v, const std::string& s);
void writeNumbers(nlohmann::json& v, const double* in, int count);
int readEnumName(const nlohmann::json& v, const char* const* names, int count, FieldReader& r);
Component* findComponentNamed(SceneObject& object, const nlohmann::json& refValue, FieldReader& r);
const nlohmann::json* member(const nlohmann::json& v, const char* key);
void readList(const nlohmann::json& v, FieldReader& r, void* list,
              void (*resize)(void* list, size_t n),
              void (*element)(const nlohmann::json& v, void* list, size_t i, FieldReader& r));
void writeList(nlohmann::json& v, size_t n, const void* list,
               void (*element)(nlohmann::json& v, const void* list, size_t i, FieldWriter& w),
               FieldWriter& w);
void readRecord(const nlohmann::json& v, FieldReader& r, void (*describe)(void* rec, Fields& f), void* rec);
void writeRecord(nlohmann::json& v, FieldWriter& w, void (*describe)(void* rec, Fields& f), const void* rec);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static void read(const nlohmann::json& v, bool& m, FieldReader& r) { m = detail::readBool(v, r); }
    static void write(nlohmann::json& v, const bool& m, FieldWriter&) { detail::writeBool(v, m); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const nlohmann::json& v, T& m, FieldReader& r) {
        m = static_cast<T>(detail::readInteger(v, r, detail::lowestOf<T>(), detail::highestOf<T>()));
    }
    static void write(nlohmann::json& v, const T& m, FieldWriter&) { detail::writeInteger(v, static_cast<long long>(m)); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void read(const nlohmann::json& v, T& m, FieldReader& r) {
        double d = detail::readNumber(v, r);
        if constexpr (sizeof(T) < sizeof(double)) {
            if (r.checksValues() && (d > static_cast<double>(std::numeric_limits<T>::max()) ||
                                     d < -static_cast<double>(std::numeric_limits<T>::max())))
                r.fail("the number " + std::to_string(d) + " is too large for this field");
        }
        m = static_cast<T>(d);
    }
    static void write(nlohmann::json& v, const T& m, FieldWriter&) { detail::writeNumber(v, static_cast<double>(m)); }
};

template <>
struct FieldCodec<std::string> {
    static void read(const nlohmann::json& v, std::string& m, FieldReader& r) { m = detail::readString(v, r); }
    static void write(nlohmann::json& v, const std::string& m, FieldWriter&) { detail::writeString(v, m); }
};

template <>
struct FieldCodec<Vec2> {
    static void read(const nlohmann::json& v, Vec2& m, FieldReader& r) { detail::readNumbers(v, &m.x, 2, r); }
    static void write(nlohmann::json& v, const Vec2& m, FieldWriter&) { detail::writeNumbers(v, &m.x, 2); }
};

template <>
struct FieldCodec<Vec3> {
    static void read(const nlohmann::json& v, Vec3& m, FieldReader& r) { detail::readNumbers(v, &m.x, 3, r); }
    static void write(nlohmann::json& v, const Vec3& m, FieldWriter&) { detail::writeNumbers(v, &m.x, 3); }
};

/// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static void read(const nlohmann::json& v, Quat& m, FieldReader& r) {
        double e[3];
        detail::readNumbers(v, e, 3, r);
        m = Quat::euler(e[0], e[1], e[2]);
    }
    static void write(nlohmann::json& v, const Quat& m, FieldWriter&) {
        Vec3 e = m.eulerAngles();
        detail::writeNumbers(v, &e.x, 3);
    }
};

/// Colours are [r, g, b] or [r, g, b, a] with components 0..1.
template <>
struct FieldCodec<Color> {
    static void read(const nlohmann::json& v, Color& m, FieldReader& r);
    static void write(nlohmann::json& v, const Color& m, FieldWriter& w);
};

template <>
struct FieldCodec<TemplateRef> {
    static void read(const nlohmann::json& v, TemplateRef& m, FieldReader& r);
    static void write(nlohmann::json& v, const TemplateRef& m, FieldWriter& w);
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::names; };

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const nlohmann::json& v, E& m, FieldReader& r) {
        if constexpr (NamedEnum<E>) {
            constexpr auto& names = EnumNames<E>::names;
            m = static_cast<E>(detail::readEnumName(v, names.data(), static_cast<int>(names.size()), r));
        } else {
            using U = std::underlying_type_t<E>;
            m = static_cast<E>(detail::readInteger(v, r, detail::lowestOf<U>(), detail::highestOf<U>()));
        }
    }
    static void write(nlohmann::json& v, const E& m, FieldWriter&) {
        if constexpr (NamedEnum<E>) {
            constexpr auto& names = EnumNames<E>::names;
            auto i = static_cast<size_t>(m);
            if (i < names.size()) return detail::writeString(v, names[i]);
        }
        detail::writeInteger(v, static_cast<long long>(m));
    }
};

/// References: {"ref": "objectId"} or {"ref": "objectId", "component": "TypeName"}; null for none.
template <class T>
struct FieldCodec<Ref<T>> {
    static void read(const nlohmann::json& v, Ref<T>& m, FieldReader& r);
    static void write(nlohmann::json& v, const Ref<T>& m, FieldWriter& w);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const nlohmann::json& v, std::vector<T>& m, FieldReader& r) {
        detail::readList(
            v, r, &m, [](void* l, size_t n) { static_cast<std::vector<T>*>(l)->resize(n); },
            [](const nlohmann::json& e, void* l, size_t i, FieldReader& rr) {
                FieldCodec<T>::read(e, (*static_cast<std::vector<T>*>(l))[i], rr);
            });
    }
    static void write(nlohmann::json& v, const std::vector<T>& m, FieldWriter& w) {
        detail::writeList(
            v, m.size(), &m,
            [](nlohmann::json& e, const void* l, size_t i, FieldWriter& ww) {
                FieldCodec<T>::write(e, (*static_cast<const std::vector<T>*>(l))[i], ww);
            },
            w);
    }
};

/// Plain records (catalogue entries, curve keys...) that list their own fields.
template <class T>
concept DescribedRecord = requires(T t, Fields& f) { t.describe(f); } && !std::is_base_of_v<Component, T>;

template <DescribedRecord T>
struct FieldCodec<T> {
    static void read(const nlohmann::json& v, T& m, FieldReader& r) {
        detail::readRecord(v, r, [](void* p, Fields& f) { static_cast<T*>(p)->describe(f); }, &m);
    }
    static void write(nlohmann::json& v, const T& m, FieldWriter& w) {
        detail::writeRecord(v, w, [](void* p, Fields& f) { static_cast<T*>(p)->describe(f); }, &m);
    }
};

}  // namespace engine
