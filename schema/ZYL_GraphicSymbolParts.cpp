/*
 * Makes the small value objects behind symbols and formats and hands them out as interfaces, so
 * their classes stay private to this unit. Neither has setters: name, number and size are fixed at
 * construction, and the objects can be shared between lists and callers.
 */
#include "schema/ZYL_GraphicSymbolParts.h"

#include "schema/ZYL_GraphicSymbols.h"

namespace {

// Symbols of every provider share one counter (main thread only), so an image list can
// index by number whichever provider made the symbol.
int nextSymbolNumber = 1;

class TZylGraphicSymbol : public zyl::InterfacedObject, public IZYLGraphicSymbol {
public:
    // The number is taken at construction, so even a symbol dropped at once uses one up: after
    // symbols 1 and 2, the next is 3 whether or not 2 still exists.
    explicit TZylGraphicSymbol(const QString& name) : name_(name), number_(nextSymbolNumber++) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZYLGraphicSymbol>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    QString GetName() override { return name_; }
    int GetNumber() override { return number_; }

private:
    QString name_;
    int number_;
};

class TZYLGraphicFormat : public zyl::InterfacedObject, public IZYLGraphicFormat {
public:
    // Height comes before width, here and in CreateGraphicFormat. Both are int, so the compiler
    // does not notice swapped arguments.
    TZYLGraphicFormat(const QString& name, int height, int width) : name_(name), height_(height), width_(width) {}
    bool queryInterface(const zyl::Guid& iid, void** out) override
    {
        return zyl::answerInterfaces<IZYLGraphicFormat>(this, iid, out) || InterfacedObject::queryInterface(iid, out);
    }
    QString GetName() override { return name_; }
    int GetHeight() override { return height_; }
    int GetWidth() override { return width_; }

private:
    QString name_;
    int height_;
    int width_;
};

} // namespace

zyl::Ref<IZYLGraphicSymbol> CreateGraphicSymbol(const QString& name)
{
    return zyl::Ref<IZYLGraphicSymbol>(new TZylGraphicSymbol(name));
}

zyl::Ref<IZYLGraphicFormat> CreateGraphicFormat(const QString& name, int height, int width)
{
    return zyl::Ref<IZYLGraphicFormat>(new TZYLGraphicFormat(name, height, width));
}
