"""The shared fixture project (tests/data/projects/fixture_project.kcl) run
twice in one HOME: the second run opens the project the first one made,
its SQL block runs without an error, and the database holds the same rows
of every table the fixture fills, read by sqlite3 with the columns of the
fixture's own INSERT lines."""
import re
import unittest

from ov_run import FIXTURE_PROJECT, FixtureProjectRuns


def fixture_tables():
    """(table, column list) of every INSERT of the fixture."""
    with open(FIXTURE_PROJECT) as f:
        return re.findall(r"INSERT INTO (\w+) \(([^)]*)\) VALUES", f.read())


class FixtureRerun(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def rows(self):
        return {table: self.sqlite("SELECT %s FROM %s ORDER BY %s;" % (columns, table, columns))
                for table, columns in fixture_tables()}

    def test_a_second_run_leaves_the_same_rows(self):
        tables = fixture_tables()
        self.assertGreater(len(tables), 10)
        # Each run fails the test when its SQL block logs an error.
        self.run_fixture_commands([])
        first = self.rows()
        self.assertTrue(all(first.values()), first)
        # A later run's change to the rows is undone by the next fixture run.
        self.run_fixture_commands(["SQL:", "UPDATE Location SET Enabled = 0;", "SQL-END"])
        self.assertEqual(self.sqlite("SELECT count(*) FROM Location WHERE Enabled;"), "0\n")
        self.run_fixture_commands([])
        self.assertEqual(self.rows(), first)


if __name__ == "__main__":
    unittest.main()
