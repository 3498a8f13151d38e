/*
 * Constructs a plain widget, with nothing added to QWidget here.
 */
#include "quilletsearch.h"

QuilletSearch::QuilletSearch(QWidget *parent)
    : QWidget(parent)
{
}
