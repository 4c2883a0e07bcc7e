// CommandPictures.h - the 32 x 32 pictures of the main window's commands.
#pragma once

#include <QIcon>

enum class TCommand { Add, Remove, Create, Clear, Save, Load, About, Exit };

// The picture of `command`: from the desktop's icon theme when that theme has a picture
// for every command, so that the set stays of one kind; otherwise the program's own
// pictures (resources ":/commands/<Name>.png"). Never an empty icon.
QIcon CommandPicture(TCommand command);

// True when the pictures come from the desktop's icon theme.
bool CommandPicturesFromTheme();
