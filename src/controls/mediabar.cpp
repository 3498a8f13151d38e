/*
 * Constructs a plain widget, with nothing added to QWidget here.
 */
#include "mediabar.h"

MediaBar::MediaBar(QWidget *parent)
    : QWidget(parent)
{
}
