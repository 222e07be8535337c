"""The inspection spread over the worker processes of a Dask cluster, as
doc/python.md's recipe does it, against zentrova-inspect's reports."""

import os
import pathlib

import pytest

import zentrova
from conftest import BUILD, ROOT, program_reports, table_bytes

distributed = pytest.importorskip("distributed")
dask_bag = pytest.importorskip("dask.bag")


def inspect_partition(batches):
    """One task: batches of tables, each one text of paths ended by zero
    bytes, inspected on the worker's threads."""
    import zentrova
    return [report for batch in batches for report in zentrova.inspect_many(batch.split("\0"), jobs=2)]


@pytest.fixture(scope="module")
def tree(tmp_path_factory):
    """A few thousand tables in folders of a hundred, every tenth with a
    wrong record count and every hundredth cut short."""
    root = tmp_path_factory.mktemp("tree")
    sound = table_bytes([("NAME", "C", 10, 0), ("N", "N", 5, 0)], [b"Ann       " + b"   42"] * 3)
    paths = []
    for i in range(3000):
        folder = root / f"{i // 100:03}"
        folder.mkdir(exist_ok=True)
        data = bytearray(sound)
        if i % 10 == 0:
            data[4] = 7
        if i % 100 == 0:
            data = data[:20]
        path = folder / f"t{i}.dbf"
        path.write_bytes(data)
        paths.append(str(path))
    return paths


# Debian 12's distributed starts its loop as tornado 6.2 deprecates; the
# warning is theirs, raised at every cluster's start.
@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
def test_reports_on_a_local_cluster_are_the_programs(tree, monkeypatch):
    # The workers are processes of their own: they import the module as
    # this process does.
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join([str(BUILD / "python"), os.environ.get("PYTHONPATH", "")]))
    expected = {r["path"]: r for r in program_reports(*tree, jobs=4)}
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=50) as cluster, distributed.Client(cluster) as client:
        batches = ["\0".join(tree[i:i + 500]) for i in range(0, len(tree), 500)]
        bag = dask_bag.from_sequence(batches, partition_size=1)
        reports = bag.map_partitions(inspect_partition).compute()
        workers = client.run(os.getpid)
    assert len(workers) == 3
    assert [r["path"] for r in reports] == tree
    for report in reports:
        assert report == expected[report["path"]]
    assert sum(r["status"] == 2 for r in reports) == 30
    assert sum(r["warnings"] == ["record-count", "end-marker-misplaced"] for r in reports) == 270
