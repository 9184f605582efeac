import QtQuick 2.15

// A file qmllint must complain about: the lint test fails on it.
Item {
    width:
}
