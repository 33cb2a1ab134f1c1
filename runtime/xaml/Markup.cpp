/*
 * Owns the one QQmlEngine, created on first use, and a cache of compiled components keyed by
 * package path, or by "inline:" plus the text for inline QML. Compiled resolves a path under the
 * package folder and compiles it synchronously. BeginCreate gives each instance its own context
 * exposing "control", and CreateContent and CreateObject complete the creation. A post routine
 * clears the cache and then the engine at application shutdown, and ReleaseCompiled empties the
 * cache on request.
 */
#include "runtime/xaml/Markup.h"

#include "runtime/Exceptions.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/ImageProvider.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/XamlParseException.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include <filesystem>
#include <map>

namespace Runtime::Xaml {

namespace {

// PathOf strips this prefix; a path without it is taken as is.
constexpr std::string_view PackageScheme = "ms-appx:///";

struct EngineState {
    std::unique_ptr<QQmlEngine> engine;
    // Compiled markup by package path; destroyed before the engine.
    std::map<std::string, std::unique_ptr<QQmlComponent>> components;
};

EngineState& MarkupState()
{
    static EngineState state;
    return state;
}

void DestroyEngine()
{
    auto& state = MarkupState();
    state.components.clear();
    state.engine.reset();
}

bool EndsWith(std::string_view text, std::string_view end)
{
    // The size check keeps substr from starting past the end when the text is shorter than the
    // ending.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

QQmlComponent& Compiled(const std::string& path)
{
    auto& components = MarkupState().components;
    if (const auto it = components.find(path); it != components.end())
        return *it->second;
    // A missing file throws before anything is compiled or cached, so a later call looks for the
    // file again.
    const auto file = StorageAddress::Combine(StorageRoots::PackageFolder(), path, true);
    if (!std::filesystem::is_regular_file(file))
        throw XamlParseException("Markup file not found: " + path + " (" + file.string() + ")");
    auto component = std::make_unique<QQmlComponent>(&Markup::Engine(), QUrl::fromLocalFile(QString::fromStdString(file.string())),
                                                     QQmlComponent::PreferSynchronous);
    // A component that fails to compile is not cached; each later request compiles it again and
    // throws again.
    if (component->isError())
        throw XamlParseException("Markup " + path + " does not load: " + component->errorString().toStdString());
    return *components.emplace(path, std::move(component)).first->second;
}

// Begins creating the markup's root in its own context, which `contextOwner` (the
// root itself when null) owns; the caller completes the creation.
QObject* BeginCreate(QQmlComponent& component, const std::string& path, QObject* contextOwner, QObject* control)
{
    // The context stays owned here until an object exists, so a failed beginCreate that throws
    // destroys it too.
    auto context = std::make_unique<QQmlContext>(Markup::Engine().rootContext());
    context->setContextProperty(QStringLiteral("control"), control);
    QObject* object = component.beginCreate(context.get());
    if (!object)
        throw XamlParseException("Markup " + path + " cannot be created: " + component.errorString().toStdString());
    // C++ ownership keeps the engine's garbage collector from deleting the object; the unique_ptr
    // or the Qt parent decides its lifetime.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    // Parented to the owner, or to the object itself when there is none, the context lives exactly
    // as long as the bindings that read it.
    context.release()->setParent(contextOwner ? contextOwner : object);
    return object;
}

} // namespace

QQmlEngine& Markup::Engine()
{
    AssertUiThread();
    auto& state = MarkupState();
    // Types are registered before the engine exists, so the first markup compiled already resolves
    // them.
    if (!state.engine) {
        QmlTypes::Register();
        state.engine = std::make_unique<QQmlEngine>();
        state.engine->addImageProvider(ImageProvider::Id, new ImageProvider);   // the engine owns it
        // The engine must go before the application object does.
        qAddPostRoutine(DestroyEngine);
    }
    return *state.engine;
}

std::string Markup::PathOf(std::string_view markup)
{
    if (markup.substr(0, PackageScheme.size()) == PackageScheme)
        markup.remove_prefix(PackageScheme.size());
    std::string path(markup);
    if (EndsWith(path, ".xaml"))
        path.replace(path.size() - 5, 5, ".qml");
    return path;
}

QQuickItem* Markup::CreateContent(std::string_view markup, QQuickItem& owner)
{
    const std::string path = PathOf(markup);
    auto& component = Compiled(path);
    // The owner is both the context's owner and the "control" the markup binds to.
    std::unique_ptr<QObject> object(BeginCreate(component, path, &owner, &owner));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    // The visual parent is set before completeCreate, so the item already sits under the owner
    // while its creation completes.
    if (item)
        item->setParentItem(&owner);
    component.completeCreate();
    // A root that is not an item is still completed, then destroyed by the unique_ptr as the
    // exception leaves.
    if (!item)
        throw XamlParseException("The root of markup " + path + " is not an item.");
    // From here the owner's QObject parentage, not the caller, destroys the content.
    object.release()->setParent(&owner);   // the owner destroys its content
    return item;
}

std::unique_ptr<QObject> Markup::CreateObject(std::string_view markup)
{
    const std::string path = PathOf(markup);
    auto& component = Compiled(path);
    std::unique_ptr<QObject> object(BeginCreate(component, path, nullptr, nullptr));
    component.completeCreate();
    return object;
}

std::unique_ptr<QObject> Markup::CreateInline(const std::string& qml)
{
    auto& components = MarkupState().components;
    const std::string key = "inline:" + qml;
    // The "inline:" prefix keeps text keys apart from package paths in the one map; operator[]
    // inserts an empty slot on first use.
    auto& component = components[key];
    if (!component) {
        component = std::make_unique<QQmlComponent>(&Engine());
        component->setData(QByteArray::fromStdString(qml), QUrl());
    }
    // A text whose creation fails stays cached with its component, so later calls with it throw
    // again without compiling.
    std::unique_ptr<QObject> object(component->create());
    if (!object)
        throw InvalidOperationException("Cannot create QML object: " + component->errorString().toStdString());
    QQmlEngine::setObjectOwnership(object.get(), QQmlEngine::CppOwnership);
    return object;
}

void Markup::ReleaseCompiled()
{
    AssertUiThread();
    auto& state = MarkupState();
    // The cache is emptied first so its components no longer pin their compiled data; the engine
    // can then drop types no live object uses.
    state.components.clear();
    if (!state.engine)
        return;
    state.engine->collectGarbage();
    state.engine->trimComponentCache();
}

} // namespace Runtime::Xaml
