// Bindings of interface events to named operations of components, and their data form.

#include <nlohmann/json.hpp>

#include "engine/core/EngineState.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// ---- Arguments ------------------------------------------------------------------

void FieldCodec<MessageArg>::read(const nlohmann::json& v, MessageArg& m, FieldReader& r) {
    // Integers are tested before other numbers because is_number() is true for them too; the other
    // way round 3 would arrive as the double 3.0. A boolean is kept as 1 or 0, so true is later
    // written back as 1.
    if (v.is_null()) m = MessageArg{};
    else if (v.is_boolean()) m = MessageArg(v.get<bool>() ? 1 : 0);
    else if (v.is_number_integer()) m = MessageArg(v.get<long long>());
    else if (v.is_number()) m = MessageArg(v.get<double>());
    else if (v.is_string()) m = MessageArg(v.get<std::string>());
    else r.fail("expected a number, text, true/false or null as the argument");
}

void FieldCodec<MessageArg>::write(nlohmann::json& v, const MessageArg& m, FieldWriter&) {
    if (auto* i = std::get_if<long long>(&m.value)) v = *i;
    else if (auto* d = std::get_if<double>(&m.value)) v = *d;
    else if (auto* s = std::get_if<std::string>(&m.value)) v = *s;
    else v = nullptr;
}

// ---- Bindings -------------------------------------------------------------------

void UiBinding::describe(Fields& f) {
    f("target", target);
    f("component", component);
    f("operation", operation);
    f("argument", argument);
}

namespace {

// Reserved in place of a component name: the binding then acts on the target object itself. run()
// and the check at load both compare with it.
constexpr std::string_view kObjectOperations = "SceneObject";

const MessageEntry* findOperation(const ComponentType& type, std::string_view name) {
    for (const MessageEntry& m : type.messages)
        if (m.name == name) return &m;
    return nullptr;
}

// A target that is gone is logged and skipped, so the event's other bindings still run.
void run(const UiBinding& b, const MessageArg& value) {
    SceneObject* target = b.target.get();
    if (!target) {
        logLine("Interface binding ", b.component, ".", b.operation, ": its target object is gone");
        return;
    }
    // An argument set on the binding wins over the event's value: invoking with 0.5 a binding that
    // holds 3 passes 3.
    const MessageArg& arg = b.argument.empty() ? value : b.argument;
    if (b.component == kObjectOperations) {
        if (b.operation == "SetActive") target->setActive(arg.number() != 0);
        return;
    }
    // The first component with exactly this type name takes the call and ends the search, even
    // when it lacks the operation; a second one of the same type is not reached.
    for (size_t i = 0; i < target->components().size(); ++i) {
        Component* c = target->components()[i];
        if (c->type().name != b.component) continue;
        if (const MessageEntry* m = findOperation(c->type(), b.operation)) m->handler(*c, arg);
        return;
    }
    logLine("Interface binding ", b.component, ".", b.operation, ": '", target->name(), "' has no ", b.component);
}

}  // namespace

// The id is stored and returned before the counter moves on, and removals don't turn the counter
// back, so an old id can't hit a newer listener.
int UiEvent::addListener(Listener fn) {
    listeners_.emplace_back(nextId_, std::move(fn));
    return nextId_++;
}
void UiEvent::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}
void UiEvent::removeAllListeners() { listeners_.clear(); }

void UiEvent::invoke(const MessageArg& value) {
    // Index loops: an operation may add bindings or listeners; those run next time.
    const size_t nb = bindings.size();
    for (size_t i = 0; i < nb && i < bindings.size(); ++i) run(bindings[i], value);
    // Counted after the bindings have run, so a listener that a binding adds is still called in
    // this pass, while one added by a listener waits for the next.
    const size_t nl = listeners_.size();
    for (size_t i = 0; i < nl && i < listeners_.size(); ++i) {
        Listener fn = listeners_[i].second;  // a copy: the listener may remove itself
        fn(value);
    }
}

void FieldCodec<UiEvent>::read(const nlohmann::json& v, UiEvent& m, FieldReader& r) {
    FieldCodec<std::vector<UiBinding>>::read(v, m.bindings, r);
    // A binding that names no real operation would fail silently at the first click;
    // such a scene fails to load instead.
    for (size_t i = 0; i < m.bindings.size(); ++i) {
        const UiBinding& b = m.bindings[i];
        r.pushPath("[" + std::to_string(i) + "]");
        if (b.component == kObjectOperations) {
            if (b.operation != "SetActive") r.fail("SceneObject answers only SetActive, not '" + b.operation + "'");
        } else {
            const ComponentType* type = findComponentType(b.component);
            // fail() must not return here: the next line dereferences type.
            if (!type) r.fail("unknown component type '" + b.component + "'");
            if (!findOperation(*type, b.operation)) {
                std::string known;
                for (auto& e : type->messages) known += (known.empty() ? "" : ", ") + e.name;
                r.fail(b.component + " has no operation '" + b.operation + "' (it has: " +
                       (known.empty() ? "none" : known) + ")");
            }
        }
        r.popPath();
    }
}

// Only the bindings are saved; listeners added from code have to be added again after a load.
void FieldCodec<UiEvent>::write(nlohmann::json& v, const UiEvent& m, FieldWriter& w) {
    FieldCodec<std::vector<UiBinding>>::write(v, m.bindings, w);
}

// ---- Event triggers -------------------------------------------------------------

void EventTrigger::Entry::describe(Fields& f) {
    f("eventId", eventId);
    f("callback", callback);
}

void EventTrigger::add(PointerEventType type, Callback fn) { callbacks_.emplace_back(type, std::move(fn)); }

// Bindings set in the data run first and get just the pointer id; callbacks added from code follow
// in the order they were added and get the whole event.
void EventTrigger::dispatch(const PointerEventData& e) {
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventId == e.type) triggers[i].callback.invoke(MessageArg(e.pointerId));
    const size_t n = callbacks_.size();
    for (size_t i = 0; i < n && i < callbacks_.size(); ++i)
        if (callbacks_[i].first == e.type) {
            Callback fn = callbacks_[i].second;
            fn(e);
        }
}

}  // namespace engine
