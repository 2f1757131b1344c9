#pragma once
// The program's Qt application: every event goes through its notify, which keeps an exception out of the
// event loop. Memory running out (std::bad_alloc) or any other failure in an event's handling is said in a
// message, and the program goes on with its window and the changes not yet saved.

#include <QApplication>

namespace editusr {

class CEditUsrApplication : public QApplication {
public:
    CEditUsrApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace editusr
