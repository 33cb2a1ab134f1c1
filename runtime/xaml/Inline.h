#pragma once

#include <QColor>
#include <QObject>
#include <QString>

namespace Runtime::Xaml {

// One piece of a text block's content (a run of text, a picture, a link). The block
// draws its pieces as rich text: each gives its own markup, told its index in the
// block and the block's text colour. UI thread only.
class Inline : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~Inline() override;

    virtual QString ToHtml(int index, const QColor& blockForeground) const = 0;

signals:
    // Anything that changes how the piece looks.
    void Changed();

protected:
    template <typename T>
    void Assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit Changed();
    }
};

} // namespace Runtime::Xaml
