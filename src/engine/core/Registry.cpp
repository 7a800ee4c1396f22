// Component types and named messages.

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/core/EngineState.h"

namespace engine {
namespace {
// byType owns the types and byName points at them. Holding them by unique_ptr keeps their
// addresses fixed while the maps grow.
struct TypeRegistry {
    std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> byType;
    std::unordered_map<std::string, ComponentType*> byName;
};
TypeRegistry& registry() {
    static TypeRegistry r;
    return r;
}
}  // namespace

namespace detail {
// Registering a type again returns the first entry and ignores the new name.
ComponentType& registerType(const std::type_info& info, const char* name) {
    auto& r = registry();
    auto it = r.byType.find(info);
    if (it != r.byType.end()) return *it->second;
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    type->typeInfo = &info;
    ComponentType* raw = type.get();
    r.byType.emplace(info, std::move(type));
    // If two types share a name, the later one is found by name, while both stay reachable by
    // type.
    r.byName[raw->name] = raw;
    return *raw;
}

const ComponentType* findType(const std::type_info& info) {
    auto& r = registry();
    auto it = r.byType.find(info);
    return it == r.byType.end() ? nullptr : it->second.get();
}
}  // namespace detail

const ComponentType* findComponentType(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

// Text is not parsed: anything but the two numeric kinds gives 0.
double MessageArg::number() const {
    if (auto* i = std::get_if<long long>(&value)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value)) return *d;
    return 0.0;
}

const std::string& MessageArg::text() const {
    // Static so that the returned reference outlives the call.
    static const std::string empty;
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    return empty;
}

namespace {
// Disabled components answer too; inactive objects do not.
void deliver(SceneObject& o, std::string_view name, const MessageArg& arg) {
    if (!o.activeInHierarchy()) return;
    // Held by reference, so components a handler appends are reached in the same delivery.
    const auto& comps = o.components();
    // Index loop: a handler may add components.
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        // Each matching entry runs, and a name that no component handles is silently ignored.
        for (const MessageEntry& m : c->type().messages)
            if (m.name == name) m.handler(*c, arg);
    }
}

// An object answers before its children, and an inactive one cuts off its whole subtree.
void deliverTree(SceneObject& o, std::string_view name, const MessageArg& arg) {
    if (!o.activeInHierarchy()) return;
    deliver(o, name, arg);
    const auto& kids = o.children();
    for (size_t i = 0; i < kids.size(); ++i) deliverTree(*kids[i], name, arg);
}
}  // namespace

// sendMessage reaches this object's own components; broadcastMessage goes on to its descendants.
// The forms without an argument pass a default MessageArg.
void SceneObject::sendMessage(std::string_view name, const MessageArg& arg) { deliver(*this, name, arg); }
void SceneObject::sendMessage(std::string_view name) { deliver(*this, name, MessageArg{}); }
void SceneObject::broadcastMessage(std::string_view name, const MessageArg& arg) { deliverTree(*this, name, arg); }
void SceneObject::broadcastMessage(std::string_view name) { deliverTree(*this, name, MessageArg{}); }

}  // namespace engine
