#pragma once
// The pictures of the main window's tool row: the standard icons of the window's style.
#include <QIcon>
#include <QStyle>

class QWidget;

namespace ToolRowIcons {

// The icon that `widget`'s style gives as its standard icon `picture`: the same pictures
// at the same sizes, drawn the same in every size and mode.
//
// The style reads every size of a picture when it makes the icon (up to 128 x 128 pixels
// for a button that shows 16 x 16), which costs the opening of the main window
// milliseconds. Where the style would give its built-in pictures (the Fusion style, left
// to right, no icon theme), the icon here reads a size only when it is first drawn;
// elsewhere, and for a picture not known here, the style's own icon is given.
QIcon standardIcon(const QWidget &widget, QStyle::StandardPixmap picture);

} // namespace ToolRowIcons
