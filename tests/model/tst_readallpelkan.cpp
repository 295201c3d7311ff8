// Reading every value of the largest tree, the Pelkan's, against the in-process simulator:
// a test of its own, as the link takes one command per turn.

#include "tests/support/ReadAllRig.h"

#include <QtTest>

class TestReadAllPelkan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterMetaTypes(); }
    void everyRowEndsRead() { ReadAllRig::ReadWholeDevice(DvcModel::Pelkan); }
};

QTEST_GUILESS_MAIN(TestReadAllPelkan)
#include "tst_readallpelkan.moc"
